#include "screens/field_editors.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "entry_screen_fixture.h"
#include "screens/main_screen.h"
#include "test_support.h"

namespace kal::screens {

using namespace console;
namespace {

using platform::KeyCode;
using test::RowText;
namespace key = platform::key;

enum class Editor { Call, RstSent, RstReceived, Number, District };

const char* Name(Editor e) {
  switch (e) {
    case Editor::Call:
      return "call";
    case Editor::RstSent:
      return "rst sent";
    case Editor::RstReceived:
      return "rst received";
    case Editor::Number:
      return "number";
    case Editor::District:
      return "district";
  }
  return "";
}

int FirstColumn(Editor e) {
  switch (e) {
    case Editor::Call:
      return kCallColumn;
    case Editor::RstSent:
      return kRstSentColumn;
    case Editor::RstReceived:
      return kRstReceivedColumn;
    case Editor::Number:
      return kNumberReceivedColumn;
    case Editor::District:
      return kDistrictColumn;
  }
  return 0;
}

int Maximum(Editor e) {
  switch (e) {
    case Editor::Call:
      return 14;
    case Editor::RstSent:
    case Editor::RstReceived:
      return 3;
    case Editor::Number:
      return 4;
    case Editor::District:
      return 2;
  }
  return 0;
}

constexpr Editor kAllEditors[] = {Editor::Call, Editor::RstSent, Editor::RstReceived,
                                  Editor::Number, Editor::District};

// Which line is current: the new line of an empty log, a saved contact (line 2 of 3), or the
// new line after three contacts.
enum class Line { EmptyLog, Saved, NewAfterThree };

struct EditorRun {
  test::TestApp t;
  App& app = t.app;

  explicit EditorRun(Line line) {
    int logged = line == Line::EmptyLog ? 0 : 3;
    test::entry_screen::PrepareLog(app, logged);
    DrawLogFrame(app);
    if (line == Line::Saved) {
      app.log.currentIndex = 2;
      app.run.currentRow = 2;
    } else {
      test::entry_screen::PrepareEntryLine(app);
    }
    for (int i = 1; i <= app.log.nextIndex; ++i) DrawLogLine(app, i, i);
  }

  core::QsoRecord& Current() { return app.log.Current(); }

  std::string Text(Editor e) {
    core::QsoRecord& r = Current();
    switch (e) {
      case Editor::Call:
        return r.call.str();
      case Editor::RstSent:
        return r.rstSent.str();
      case Editor::RstReceived:
        return r.rstReceived.str();
      case Editor::Number:
        return r.numberReceived.str();
      case Editor::District:
        return r.district.str();
    }
    return {};
  }
  void SetText(Editor e, std::string_view text) {
    core::QsoRecord& r = Current();
    switch (e) {
      case Editor::Call:
        r.call.assign(text);
        break;
      case Editor::RstSent:
        r.rstSent.assign(text);
        break;
      case Editor::RstReceived:
        r.rstReceived.assign(text);
        break;
      case Editor::Number:
        r.numberReceived.assign(text);
        break;
      case Editor::District:
        r.district.assign(text);
        break;
    }
    DrawLogLine(app, app.log.currentIndex, app.run.currentRow);
  }

  // Runs the editor over the scripted keys; no value when it was still reading keys at the
  // end of the script.
  std::optional<EditExit> Run(Editor e, const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys) t.terminal.Press(k);
    core::QsoRecord& r = Current();
    try {
      switch (e) {
        case Editor::Call:
          return CallFieldEditor(app, r.call);
        case Editor::RstSent:
          return ReportFieldEditor(app, kRstSentColumn, r.rstSent);
        case Editor::RstReceived:
          return ReportFieldEditor(app, kRstReceivedColumn, r.rstReceived);
        case Editor::Number:
          return NumberFieldEditor(app, r.numberReceived);
        case Editor::District:
          return DistrictFieldEditor(app, r.district);
      }
    } catch (const platform::ScriptExhausted&) {
    }
    return std::nullopt;
  }

  int ScreenRow() const { return kLogWindowY1 + app.run.currentRow - 1; }
  // The field's cells on screen, over its maximum width.
  std::string Shown(Editor e) {
    int x = FirstColumn(e) + 1;
    return RowText(app, ScreenRow(), x, x + Maximum(e) - 1);
  }
};

std::vector<KeyCode> Keys(std::string_view typed) {
  std::vector<KeyCode> keys;
  for (char ch : typed) keys.push_back(static_cast<uint8_t>(ch));
  return keys;
}

std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<KeyCode> kEnter = {platform::kKeyEnter};
constexpr KeyCode kEsc = platform::kKeyEsc;

struct ExitCase {
  Editor editor;
  Line line;
  std::vector<KeyCode> keys;
  std::optional<EditExit> expected;
};

void CheckExits(const std::vector<ExitCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    const ExitCase& k = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << ", " << Name(k.editor) << " editor");
    EditorRun run(k.line);
    EXPECT_EQ(run.Run(k.editor, k.keys), k.expected);
  }
}

TEST(FieldEditorExits, CommonKeysInEveryEditor) {
  std::vector<ExitCase> cases;
  for (Editor e : kAllEditors) {
    bool callOrDistrict = e == Editor::Call || e == Editor::District;
    EditExit page = callOrDistrict ? kExitPageMoved : kExitReenter;
    auto add = [&](Line line, std::vector<KeyCode> keys, std::optional<EditExit> code) {
      cases.push_back({e, line, std::move(keys), code});
    };
    Line fresh = Line::NewAfterThree;
    add(fresh, kEnter, kExitAccept);
    add(fresh, {platform::kKeyTab}, kExitBack);
    add(fresh, {platform::kKeySpace}, kExitJump);
    add(fresh, {key::kHome}, kExitReenter);
    add(fresh, {key::kAltX}, kExitQuit);
    // Keys that set no code: the editor goes on and takes the Enter after them.
    for (KeyCode k :
         {kEsc, KeyCode{'-'}, key::kLeft, key::kRight, key::kEnd, key::kDel,
          platform::kKeyBackspace, key::kAltI, platform::ExtendedKey(platform::scan::kF1)}) {
      add(fresh, std::vector<KeyCode>{k} + kEnter, kExitAccept);
    }
    // Moving through the log, on the new line after three contacts...
    add(fresh, {key::kUp}, kExitReenter);
    add(fresh, {key::kPgUp}, page);
    add(fresh, {key::kCtrlHome}, kExitReenter);
    add(fresh, {key::kDown, platform::kKeyEnter}, kExitAccept);
    add(fresh, {key::kPgDn, platform::kKeyEnter}, kExitAccept);
    add(fresh, {key::kCtrlEnd, platform::kKeyEnter}, kExitAccept);
    // ...on a saved contact...
    add(Line::Saved, {key::kDown}, kExitReenter);
    add(Line::Saved, {key::kPgDn}, page);
    add(Line::Saved, {key::kCtrlEnd}, kExitReenter);
    // ...and on line 1 of an empty log.
    add(Line::EmptyLog, {key::kUp, platform::kKeyEnter}, kExitAccept);
    add(Line::EmptyLog, {key::kPgUp, platform::kKeyEnter}, kExitAccept);
    add(Line::EmptyLog, {key::kCtrlHome, platform::kKeyEnter}, kExitAccept);
    // Alt-F8 on the new line in every editor; on a saved contact in the call field only.
    add(fresh, {key::kAltF8}, kExitWiped);
    if (e == Editor::Call) {
      add(Line::Saved, {key::kAltF8}, kExitWiped);
    } else {
      add(Line::Saved, {key::kAltF8, platform::kKeyEnter}, kExitAccept);
    }
    // "+" accepts the district only.
    if (e == Editor::District) {
      add(fresh, {'+'}, kExitAccept);
    } else {
      add(fresh, {'+', platform::kKeyEnter}, kExitAccept);
    }
  }
  CheckExits(cases);
}

TEST(FieldEditorExits, HotKeysOfTheCallField) {
  Line fresh = Line::NewAfterThree;
  std::vector<ExitCase> cases = {
      {Editor::Call, fresh, {key::kAltE}, kExitReenter},
      {Editor::Call, fresh, {key::kAltB}, kExitReenter},
      {Editor::Call, fresh, {key::kAltF1}, kExitCheckAgain},
      {Editor::Call, fresh, {key::kAltF2}, kExitCheckAgain},
      {Editor::Call, fresh, {key::kAlt1}, kExitCheckAgain},
      {Editor::Call, fresh, {key::kAlt2}, kExitCheckAgain},
      {Editor::Call, fresh, {key::kAlt3}, kExitCheckAgain},
      {Editor::Call, fresh, {key::kAltP}, kExitCheckAgain},
      // The dialogs get the keys that close them.
      {Editor::Call, fresh, std::vector<KeyCode>{key::kAlt4} + Keys("0\r"), kExitReenter},
      {Editor::Call, fresh, {key::kAltT, kEsc}, kExitReenter},
      {Editor::Call, Line::EmptyLog, {key::kAltS, platform::kKeyEnter, kEsc}, kExitReenter},
      {Editor::Call, Line::Saved, {key::kAltF, kEsc}, kExitReenter},
      // Alt-F works on saved contacts only; Alt-D only with DBASE on.
      {Editor::Call, fresh, {key::kAltF, platform::kKeyEnter}, kExitAccept},
      {Editor::Call, fresh, {key::kAltD, platform::kKeyEnter}, kExitAccept},
      // Help and Ins keep the call field open.
      {Editor::Call, fresh, {key::kAltH, kEsc, platform::kKeyEnter}, kExitAccept},
      {Editor::Call, fresh, {key::kIns, platform::kKeyEnter}, kExitAccept},
      {Editor::Call, fresh, {key::kIns}, std::nullopt},
      {Editor::Call, fresh, {key::kAltM, platform::kKeyEnter}, kExitAccept},
  };
  // The other editors ignore all of them.
  for (Editor e : {Editor::RstSent, Editor::RstReceived, Editor::Number, Editor::District}) {
    for (KeyCode k :
         {key::kAltE, key::kAltB, key::kAltF1, key::kAlt2, key::kAltP, key::kAlt4, key::kAltT,
          key::kAltS, key::kAltF, key::kAltD, key::kAltH, key::kIns, key::kAltM}) {
      cases.push_back({e, Line::Saved, std::vector<KeyCode>{k} + kEnter, kExitAccept});
    }
  }
  CheckExits(cases);
}

struct EditCase {
  Editor editor;
  const char* start;
  bool insert;
  std::vector<KeyCode> keys;  // Enter is added
  const char* expected;
  int cursorColumn;  // window column after the keys
};

TEST(FieldEditing, TypingDeletingAndMovingTheCursor) {
  std::vector<KeyCode> right2 = {key::kRight, key::kRight};
  std::vector<KeyCode> right5(5, key::kRight);
  const std::vector<EditCase> cases = {
      {Editor::Call, "", false, Keys("la/1"), "LA/1", 18},
      {Editor::Call, "", false, Keys("p-!a.2"), "PA2", 17},
      {Editor::Call, "ABCDEFGHIJKLMN", false, Keys("Z"), "ABCDEFGHIJKLMN", 14},
      {Editor::Call, "ABCDEFGHIJKLMN", true, Keys("Z"), "ABCDEFGHIJKLMN", 14},
      {Editor::Call, "ABCDEFGHIJKLM", false, Keys("NO"), "NOCDEFGHIJKLM", 16},
      {Editor::Call, "ABCDEFGHIJKLM", true, Keys("NO"), "NABCDEFGHIJKLM", 15},
      {Editor::Call, "PA0ABC", true, Keys("X"), "XPA0ABC", 15},
      {Editor::Call, "PA0ABC", false, {platform::kKeyBackspace}, "PA0AB", 19},
      {Editor::Call, "", false, {platform::kKeyBackspace}, "", 14},
      {Editor::Call, "PA0ABC", false, right2 + std::vector<KeyCode>{key::kDel}, "PAABC", 16},
      {Editor::Call, "PA0", false, {key::kEnd, key::kDel}, "PA0", 17},
      {Editor::Call, "PA0ABC", false, std::vector<KeyCode>{key::kEnd} + Keys("/p"), "PA0ABC/P", 22},
      {Editor::Call, "PA0", false, right5 + Keys("X"), "PA0X", 18},
      {Editor::Call, "PA0", false, {key::kRight, key::kLeft, key::kLeft, key::kLeft}, "PA0", 14},
      {Editor::RstReceived, "599", false, Keys("7"), "799", 33},
      {Editor::RstReceived, "599", true, Keys("7"), "759", 33},
      {Editor::RstReceived, "59", false, std::vector<KeyCode>{key::kEnd} + Keys("7"), "57", 34},
      {Editor::RstReceived, "", false, std::vector<KeyCode>{key::kEnd} + Keys("5"), "5", 33},
      {Editor::RstReceived, "59", false, {key::kEnd}, "59", 33},
      {Editor::RstSent, "5", false, right2 + Keys("9"), "59", 31},
      {Editor::RstSent, "59", false, right5, "59", 30},
      {Editor::RstSent, "5", false, Keys("a/-"), "5", 28},
      {Editor::RstSent, "59", false, {key::kDel}, "9", 28},
      {Editor::Number, "12", false, std::vector<KeyCode>{key::kEnd} + Keys("3"), "123", 39},
      {Editor::Number, "12", false, {key::kEnd}, "12", 38},
      {Editor::Number, "1234", true, Keys("5"), "5123", 37},
      {Editor::Number, "1234", false, std::vector<KeyCode>{key::kEnd} + Keys("5"), "1234", 40},
      {Editor::Number, "7", false, {platform::kKeyBackspace}, "", 36},
      {Editor::District, "", false, Keys("z1h"), "ZH", 43},
      {Editor::District, "ZH", true, Keys("a"), "AZ", 42},
      {Editor::District, "ZH", false, std::vector<KeyCode>{key::kEnd} + Keys("A"), "ZH", 43},
      {Editor::District, "ZH", false, {platform::kKeyBackspace}, "Z", 42},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const EditCase& k = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << ", " << Name(k.editor) << " editor");
    EditorRun run(Line::NewAfterThree);
    run.SetText(k.editor, k.start);
    run.app.editor.insertMode = k.insert;
    EXPECT_EQ(run.Run(k.editor, k.keys + kEnter), kExitAccept);
    EXPECT_EQ(run.Text(k.editor), k.expected);
    std::string shown = k.expected;
    shown.resize(static_cast<size_t>(Maximum(k.editor)), ' ');
    EXPECT_EQ(run.Shown(k.editor), shown);
    EXPECT_EQ(CursorColumn(run.app.console), k.cursorColumn);
    EXPECT_EQ(CursorRow(run.app.console), run.app.run.currentRow);
  }
}

TEST(FieldEditorHotKeys, AltF8MarksASavedContactFromTheCallFieldOnly) {
  EditorRun report(Line::Saved);
  EXPECT_EQ(report.Run(Editor::RstSent, {key::kAltF8, platform::kKeyEnter}), kExitAccept);
  EXPECT_EQ(report.Current().district, "NH");
  EXPECT_EQ(report.Current().points, 2);

  EditorRun call(Line::Saved);
  EXPECT_EQ(call.Run(Editor::Call, {key::kAltF8}), kExitWiped);
  const core::QsoRecord& r = call.Current();
  EXPECT_EQ(r.district, core::kInvalidMark);
  EXPECT_EQ(r.points, 0);
  EXPECT_EQ(r.call, "DL2AB");  // a saved contact keeps everything else
  EXPECT_EQ(r.numberReceived, "002");
  EXPECT_EQ(r.time, "1202");
  EXPECT_EQ(RowText(call.app, 8, 42, 43), "■■");
  EXPECT_EQ(RowText(call.app, 8, 50, 50), "0");
  // Re-scored: the other two contacts' points remain, the mark no longer opens NH.
  EXPECT_EQ(call.app.tally.periodPoints[1], 4);
  EXPECT_EQ(r.multiplier, "");
}

TEST(FieldEditorHotKeys, AltF8WipesTheNewLineButKeepsReportsBandAndPeriod) {
  EditorRun run(Line::NewAfterThree);
  core::QsoRecord& r = run.Current();
  r.call.assign("OH2XYZ");
  r.rstSent.assign("57");
  r.numberReceived.assign("012");
  r.district.assign("ZH");
  r.time.assign("1130");
  r.date.assign("211226");
  r.points = 2;
  r.band.assign("40");
  r.period = 3;
  DrawLogLine(run.app, 4, 4);
  EXPECT_EQ(run.Run(Editor::Number, {key::kAltF8}), kExitWiped);
  for (const auto& field :
       {r.call.str(), r.numberReceived.str(), r.district.str(), r.time.str(), r.date.str()}) {
    EXPECT_EQ(field, "");
  }
  EXPECT_EQ(r.points, 0);
  EXPECT_EQ(r.rstSent, "57");
  EXPECT_EQ(r.rstReceived, "59");
  EXPECT_EQ(r.band, "40");
  EXPECT_EQ(r.period, 3);
  EXPECT_EQ(r.number, "   4");
  EXPECT_EQ(RowText(run.app, 10, 37, 46),
            std::string(9, ' ') + "4");  // blanks, then the "4" of "40"
}

TEST(FieldEditorHotKeys, InsChecksTheCallAndKeepsTheCursorInTheField) {
  std::vector<KeyCode> keys = Keys("PA0") + std::vector<KeyCode>{key::kLeft, key::kIns};
  EditorRun stopped(Line::NewAfterThree);
  stopped.app.run.lastDupe = true;  // cleared when the call editor starts
  EXPECT_EQ(stopped.Run(Editor::Call, keys), std::nullopt);
  EXPECT_FALSE(stopped.app.run.lastDupe);
  EXPECT_EQ(CursorColumn(stopped.app.console), kCallColumn + 2);
  EXPECT_EQ(CursorRow(stopped.app.console), 4);

  // The next key still lands on the noted place: X replaces the 0.
  EditorRun goingOn(Line::NewAfterThree);
  EXPECT_EQ(goingOn.Run(Editor::Call, keys + Keys("x\r")), kExitAccept);
  EXPECT_EQ(goingOn.Current().call, "PAX");
  EXPECT_FALSE(goingOn.app.editor.insertMode);  // Ins is not the insert switch

  // A call worked before on the line's band and period is a duplicate.
  EditorRun dupe(Line::NewAfterThree);
  EXPECT_EQ(dupe.Run(Editor::Call, Keys("dl2ab") + std::vector<KeyCode>{key::kIns}), std::nullopt);
  EXPECT_TRUE(dupe.app.run.lastDupe);
  EXPECT_EQ(CursorColumn(dupe.app.console), kCallColumn + 5);
  EditorRun otherBand(Line::NewAfterThree);
  otherBand.Current().band.assign("40");
  EXPECT_EQ(otherBand.Run(Editor::Call, Keys("dl2ab") + std::vector<KeyCode>{key::kIns}),
            std::nullopt);
  EXPECT_FALSE(otherBand.app.run.lastDupe);
}

TEST(FieldEditorHotKeys, HelpReturnsToTheSameCallField) {
  EditorRun run(Line::NewAfterThree);
  EXPECT_EQ(run.Run(Editor::Call,
                    Keys("dl") + std::vector<KeyCode>{key::kAltH, kEsc} + Keys("1") + kEnter),
            kExitAccept);
  EXPECT_EQ(run.Current().call, "DL1");
  EXPECT_EQ(RowText(run.app, 10, 15, 28), "DL1           ");
  EXPECT_EQ(test::AttrAt(run.app, 17, 10), 0x2F);
  EXPECT_EQ(CursorColumn(run.app.console), kCallColumn + 3);
}

TEST(FieldEditorHotKeys, ScreenSaverStopsTheWorkedTimeOnlyWhileItRuns) {
  EditorRun run(Line::NewAfterThree);
  run.app.header.ownCall.assign("9A1KDE");
  EXPECT_EQ(SaverBanner(run.app), "KALDERON TEST ver 3.3\xE1  op.9A1KDE");
  EXPECT_EQ(run.Run(Editor::Call, {key::kAltM, 'k', platform::kKeyEnter}), kExitAccept);
  EXPECT_TRUE(run.app.run.workedTimeRunning);
  EXPECT_EQ(run.Current().call, "K");  // the key that ended the saver is typed
  EXPECT_EQ(test::AttrAt(run.app, 15, 10), 0x2F);
}

TEST(FieldEditorModes, AltIFlipsTheModeForAllEditorsWithItsCursor) {
  EditorRun run(Line::NewAfterThree);
  EXPECT_EQ(run.Run(Editor::RstSent, {key::kAltI, platform::kKeyEnter}), kExitAccept);
  EXPECT_TRUE(run.app.editor.insertMode);
  EXPECT_EQ(run.app.console.cursorShape, kInsertCursor);
  // The next field inserts: "7" before "59" pushes the 9 out.
  EXPECT_EQ(run.Run(Editor::RstReceived, Keys("7\r")), kExitAccept);
  EXPECT_EQ(run.Current().rstReceived, "759");
  EXPECT_EQ(run.Run(Editor::District, {key::kAltI, platform::kKeyEnter}), kExitAccept);
  EXPECT_FALSE(run.app.editor.insertMode);
  EXPECT_EQ(run.app.console.cursorShape, kOverwriteCursor);
  ShowModeCursor(run.app);
  EXPECT_EQ(run.app.console.cursorShape, kOverwriteCursor);
}

TEST(FieldEditorModes, PlusAcceptsTheDistrictAfterAShortPause) {
  EditorRun run(Line::NewAfterThree);
  int64_t before = run.t.clock.MonotonicMicros();
  EXPECT_EQ(run.Run(Editor::District, Keys("zh+")), kExitAccept);
  EXPECT_EQ(run.Current().district, "ZH");
  EXPECT_GE(run.t.clock.MonotonicMicros() - before, 100'000);
}

TEST(FieldEditorModes, EditorsFollowTheCurrentRow) {
  EditorRun run(Line::Saved);
  run.app.run.currentRow = 9;  // as a page move leaves it
  EXPECT_EQ(run.Run(Editor::District, Keys("ut\r")), kExitAccept);
  EXPECT_EQ(RowText(run.app, 15, 42, 43), "UT");
  EXPECT_EQ(CursorRow(run.app.console), 9);
}

}  // namespace
}  // namespace kal::screens
