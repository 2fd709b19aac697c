// What the entry line tells and leaves on screen: the band and period keys in place, the
// duplicates a correction makes, the keys of the call field pressed elsewhere, an unknown
// district, and the check area and points of a line that starts afresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/app.h"
#include "control/startup.h"
#include "platform/files/file_ops.h"
#include "test_support.h"

namespace kal::control {
namespace {

namespace key = platform::key;
using platform::kKeyEnter;
using platform::kKeyEsc;
using test::RowText;

constexpr std::string_view kHeaderForm = "YU1ABC\rBC\rJOHN\rADDR\r\rB\r\r";

class EntryNotices : public test::InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    app.freeMemory = 1'000'000;
    keys.Type(kHeaderForm).Press(kKeyEsc).Press(kKeyEsc);
  }
  void Run() {
    try {
      RunLogger(app, "TEST");
    } catch (const platform::ScriptExhausted&) {
    }
  }
  // A contact typed in full on the new line.
  void Contact(std::string_view call, std::string_view number, std::string_view district) {
    keys.Type(call).Type("\r\r\r").Type(number).Type("\r").Type(district).Type("\r");
  }
  std::string Notice() {
    std::string text = RowText(app, 19, 14, 50);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // The notice line's text as drawn (its magenta cells), without the listing it covers.
  static std::string NoticeShown(App& app) {
    std::string text;
    for (int column = 14; column <= 80; ++column) {
      const auto& cell = console::CellAt(app.console, column, 19);
      if ((cell.attr >> 4) != console::kMagenta) break;
      text += static_cast<char>(cell.ch);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  test::TestApp t;
  App& app = t.app;
  platform::HeadlessTerminal& keys = t.terminal;
};

// A band key changes neither the cursor nor a typed character (S51, Alt-F2, A is S51A).
TEST_F(EntryNotices, BandAndPeriodKeysLeaveTheCursorAndTheTypedCall) {
  keys.Type("s51").Press(key::kAltF2).Type("a").Press(key::kAlt2).Type("b");
  Run();
  EXPECT_EQ(app.log.Current().call.str(), "S51AB");
  EXPECT_EQ(app.log.Current().band.str(), "40");
  EXPECT_EQ(app.log.Current().period, 2);
  EXPECT_EQ(RowText(app, 7, 15, 28), "S51AB         ");
  EXPECT_EQ(RowText(app, 7, 46, 47), "40");
}

// Correcting an old contact's band tells which contact with its call that makes a duplicate,
// and which it no longer is.
TEST_F(EntryNotices, ABandCorrectionSaysWhichContactItMakesADuplicate) {
  Contact("s52bb", "1", "kb");
  keys.Press(key::kAltF2);
  Contact("s52bb", "2", "kb");
  keys.Press(key::kUp).Press(key::kUp).Press(key::kAltF2);
  Run();
  EXPECT_EQ(Notice(), " QSO 2 S52BB IS NOW A DUPE");
  EXPECT_EQ(app.log.Slot(1).band.str(), "40");
}

TEST_F(EntryNotices, ABandCorrectionSaysWhichContactIsNoLongerADuplicate) {
  Contact("s52bb", "1", "kb");
  Contact("s52bb", "2", "kb");
  keys.Press(key::kUp).Press(key::kUp).Press(key::kAltF2);
  Run();
  EXPECT_EQ(Notice(), " QSO 2 S52BB NO LONGER A DUPE");
}

// Correcting a saved contact's call tells, as a band correction does, which contact this makes
// a duplicate or no longer one: another contact with the old or the new call, or the corrected
// contact itself. Enter leaves the corrected call field, as does a browse key.
TEST_F(EntryNotices, ACallCorrectionSaysWhichContactItMakesOrEndsADuplicate) {
  const struct {
    const char* what;
    std::string_view first, second;
    int upsToCorrected;
    std::string_view newCall;
    platform::KeyCode leaveWith;
    std::string notice;
  } cases[] = {
      {"the corrected contact becomes one", "s52bb", "s52cc", 1, "S52BB", kKeyEnter,
       " QSO 2 S52BB IS NOW A DUPE"},
      {"a later contact becomes one", "s52cc", "s52bb", 2, "S52BB", kKeyEnter,
       " QSO 2 S52BB IS NOW A DUPE"},
      {"a later contact no longer is one", "s52bb", "s52bb", 2, "S52CC", kKeyEnter,
       " QSO 2 S52BB NO LONGER A DUPE"},
      {"the corrected contact no longer is one", "s52bb", "s52bb", 1, "S52CC", kKeyEnter,
       " QSO 2 S52CC NO LONGER A DUPE"},
      {"left with a browse key", "s52cc", "s52bb", 2, "S52BB", key::kDown,
       " QSO 2 S52BB IS NOW A DUPE"},
      {"no duplicate changes", "s52bb", "s52cc", 2, "S52DD", kKeyEnter, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      std::filesystem::remove_all(entry.path());  // a new log for each case
    }
    test::TestApp run;
    run.app.freeMemory = 1'000'000;
    auto& script = run.terminal;
    script.Type(kHeaderForm).Press(kKeyEsc).Press(kKeyEsc);
    for (std::string_view call : {c.first, c.second}) {
      script.Type(call).Type("\r\r\r1\rkb\r");
    }
    for (int i = 0; i < c.upsToCorrected; ++i) script.Press(key::kUp);
    // The old call erased from the end, the new one typed.
    script.Press(key::kEnd);
    for (int i = 0; i < 5; ++i) script.Press(platform::kKeyBackspace);
    script.Type(c.newCall).Press(c.leaveWith);
    try {
      RunLogger(run.app, "TEST");
    } catch (const platform::ScriptExhausted&) {
    }
    const int corrected = 3 - c.upsToCorrected;
    EXPECT_EQ(run.app.log.Slot(corrected).call.str(), c.newCall);
    EXPECT_EQ(NoticeShown(run.app), c.notice) << test::ScreenText(run.app);
  }
}

TEST_F(EntryNotices, AKeyOfTheCallFieldElsewhereSaysWhereItActs) {
  const platform::KeyCode keysOfTheCallField[] = {key::kAltF1, key::kAltF2, key::kAltE};
  for (platform::KeyCode k : keysOfTheCallField) {
    SCOPED_TRACE(k);
    test::TestApp run;
    run.app.freeMemory = 1'000'000;
    run.terminal.Type(kHeaderForm).Press(kKeyEsc).Press(kKeyEsc);
    run.terminal.Type("s51\r\r\r12").Press(k).Type("3");
    try {
      RunLogger(run.app, "TEST");
    } catch (const platform::ScriptExhausted&) {
    }
    const std::string notice = RowText(run.app, 19, 14, 50);
    EXPECT_NE(notice.find(": IN THE CALL FIELD"), std::string::npos) << notice;
    EXPECT_EQ(run.app.log.Current().numberReceived.str(), "123") << "the field goes on";
    EXPECT_EQ(run.app.log.Current().band.str(), "80");
  }
}

TEST_F(EntryNotices, AnUnknownDistrictIsEmptiedWithAWord) {
  Contact("s51", "1", "qq");
  Run();
  EXPECT_EQ(Notice(), " UNKNOWN DISTRICT QQ: SEE LIST");
  EXPECT_TRUE(app.log.Current().district.empty());
  EXPECT_EQ(app.log.nextIndex, 1);
}

// The new line starts without points, and without the listings of the line before it.
TEST_F(EntryNotices, ANewLineStartsWithoutPointsOrListings) {
  Contact("s52bb", "1", "kb");
  keys.Type("s52").Press(key::kAltE);  // the partial check lists S52BB
  Contact("", "", "");
  keys.Press(key::kAltF8);
  Contact("s52cc", "2", "kb");
  Run();
  ASSERT_EQ(app.log.nextIndex, 3);
  EXPECT_EQ(RowText(app, 9, 50, 50), " ") << "POI of the new line";
  for (int row = 19; row <= 25; ++row) EXPECT_EQ(RowText(app, row, 1, 61), std::string(61, ' '));
}

TEST_F(EntryNotices, AltF8OnTheNewLineClearsItsListingAndPoints) {
  Contact("s52bb", "1", "kb");
  keys.Type("s52bb\r").Press(key::kAltF8);
  Run();
  EXPECT_EQ(RowText(app, 8, 50, 50), " ");
  EXPECT_EQ(RowText(app, 19, 1, 61), std::string(61, ' '));
}

// The call database's match goes below the contacts the check listed, never over them.
TEST_F(EntryNotices, TheDatabaseMatchLeavesTheListedContactsReadable) {
  platform::CreateEmptyFile("CALLS.DAT", "test");
  keys.Type("dbase\r");
  Contact("s52bb", "123", "kb");
  keys.Press(key::kAltF2).Type("s52bb\r");
  Run();
  EXPECT_EQ(RowText(app, 19, 1, 5), "    1");
  EXPECT_EQ(RowText(app, 20, 1, 3), "KB ");
}

}  // namespace
}  // namespace kal::control
