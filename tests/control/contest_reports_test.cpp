#include "control/contest_reports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "control/call_lookup.h"
#include "control/commands.h"
#include "core/call_database.h"
#include "core/log_check.h"
#include "output/sample_log.h"
#include "screens/log_check_popup.h"
#include "screens/notice_line.h"
#include "test_support.h"

namespace kal::test {
namespace {

using platform::kKeyEnter;

class ContestReportsTest : public InTempDir {
 protected:
  TestApp t;
  App& app = t.app;
};

TEST_F(ContestReportsTest, CheckLogWritesTheListAndChangesNothingInTheLog) {
  FillSampleLog(app);
  WriteFileBytes("CALLS.DAT", "YU7AA   NS\r\nYT2BB/P NI\r\n");
  app.log.Slot(2).numberReceived.assign("001");
  auto records = app.log.records;
  auto tally = app.tally.qsoCount;
  t.terminal.Press(kKeyEnter);
  EXPECT_TRUE(control::RunCommand(app, "CHECKLOG"));
  const std::string file = ReadFileBytes("TEST.CHK");
  EXPECT_EQ(file,
            "Log check of TEST.LOG: 3 to look at\r\n\r\n"
            "QSO    2  YU7AA           serial 001 received again, first in QSO 1\r\n"
            "QSO    3  YU1ABCDEFGHIJK  not in CALLS.DAT\r\n"
            "QSO    4  4O3XYZ          marked invalid\r\n");
  EXPECT_EQ(std::memcmp(records.data(), app.log.records.data(), records.size() * 56), 0);
  EXPECT_EQ(app.tally.qsoCount, tally);
  EXPECT_FALSE(std::filesystem::exists("TEST.LOG"));
  EXPECT_EQ(RowText(app, 19, 14, 36), " LOG CHECK -> TEST.CHK ");
  EXPECT_EQ(app.console.cursorShape, console::kOverwriteCursor);
  EXPECT_TRUE(app.console.popupStack.empty());
}

TEST_F(ContestReportsTest, CheckLogWithoutCallsDatChecksTheLogAlone) {
  FillSampleLog(app);
  app.log.Slot(1).numberReceived.assign("009");
  app.log.Slot(4).district.assign("BG");
  t.terminal.Press(kKeyEnter);
  control::CheckLogCommand(app);
  // Only what the log shows by itself: the serial 002 after 009 from the same station.
  EXPECT_EQ(ReadFileBytes("TEST.CHK"),
            "Log check of TEST.LOG: 1 to look at\r\n\r\n"
            "QSO    2  YU7AA           serial 002 after 009 in QSO 1\r\n");
}

// A slip learned by CALLS.DAT at the quit stays a call CALLS.DAT does not know for this log's
// CHECKLOG; another log that learns the same call finds it known.
TEST_F(ContestReportsTest, ACallThisLogTaughtCallsDatIsStillCheckedAgainstIt) {
  WriteFileBytes("CALLS.DAT", "S51ABC  LJ\r\n");
  FillSampleLog(app);
  app.log.records.resize(1);
  app.log.Slot(1).call.assign("S51ABD");
  app.log.nextIndex = 2;
  app.switches.dbaseOn = true;
  app.db.dbCapacity = core::kMaxDatabaseEntries;
  control::LoadCallDatabase(app.db, app.switches.dbaseOn);
  control::LearnCall(app, "S51ABD", "LJ");
  control::SaveCallDatabase(app.db, app.names.logName);
  ASSERT_EQ(ReadFileBytes("CALLS.DAT"), "S51ABC  LJ\r\nS51ABD  LJ\r\n");
  EXPECT_EQ(ReadFileBytes("TEST.LRN"), "S51ABD\r\n");

  const std::string expected =
      "Log check of TEST.LOG: 2 to look at\r\n\r\n"
      "QSO    1  S51ABD          not in CALLS.DAT\r\n"
      "QSO    1  S51ABD          one character from S51ABC in CALLS.DAT\r\n";
  t.terminal.Press(kKeyEnter);
  control::CheckLogCommand(app);
  EXPECT_EQ(ReadFileBytes("TEST.CHK"), expected);

  // Learned again in a later run (the call is held, nothing more is taught): still told.
  control::LoadCallDatabase(app.db, app.switches.dbaseOn);
  control::LearnCall(app, "S51ABD", "LJ");
  control::SaveCallDatabase(app.db, app.names.logName);
  EXPECT_EQ(ReadFileBytes("TEST.LRN"), "S51ABD\r\n");
  t.terminal.Press(kKeyEnter);
  control::CheckLogCommand(app);
  EXPECT_EQ(ReadFileBytes("TEST.CHK"), expected);

  app.names.logName = "OTHER";  // a log that did not teach it
  t.terminal.Press(kKeyEnter);
  control::CheckLogCommand(app);
  EXPECT_EQ(ReadFileBytes("OTHER.CHK"), "Log check of OTHER.LOG: 0 to look at\r\n\r\n" +
                                            std::string(core::kNoFindings) + "\r\n");
}

// CHECKLOG keeps CALLS.DAT's index between runs: a file rewritten (even at the same size),
// removed, brought back or taught by the log is read again; one unchanged gives the same.
TEST_F(ContestReportsTest, CheckLogFollowsEveryChangeOfCallsDat) {
  FillSampleLog(app);
  app.log.records.resize(1);
  app.log.Slot(1).call.assign("S51ABD");
  app.log.nextIndex = 2;
  const std::string head = "Log check of TEST.LOG: ";
  const std::string notIn = "QSO    1  S51ABD          not in CALLS.DAT\r\n";
  const std::string near = "QSO    1  S51ABD          one character from S51ABC in CALLS.DAT\r\n";
  const std::string clean = head + "0 to look at\r\n\r\n" + std::string(core::kNoFindings) + "\r\n";
  struct Step {
    const char* what;
    const char* callsDat;  // nullptr: removed; "": left as it is
    const char* taught;    // TEST.LRN; nullptr: none
    std::string expected;
  };
  const Step steps[] = {
      {"near a known call", "S51ABC  LJ\r\nYU1AA   NS\r\n", nullptr,
       head + "2 to look at\r\n\r\n" + notIn + near},
      {"unchanged", "", nullptr, head + "2 to look at\r\n\r\n" + notIn + near},
      {"rewritten at the same size", "S51ABD  LJ\r\nYU1AA   NS\r\n", nullptr, clean},
      {"taught by this log", "", "S51ABD\r\n", head + "1 to look at\r\n\r\n" + notIn},
      {"taught no more", "", nullptr, clean},
      {"removed", nullptr, nullptr, clean},
      {"back without the call", "S51ABC  LJ\r\n", nullptr,
       head + "2 to look at\r\n\r\n" + notIn + near},
  };
  for (const Step& step : steps) {
    if (step.callsDat == nullptr) {
      std::filesystem::remove("CALLS.DAT");
    } else if (*step.callsDat != '\0') {
      WriteFileBytes("CALLS.NEW", step.callsDat);
      std::filesystem::rename("CALLS.NEW", "CALLS.DAT");
    }
    std::filesystem::remove("TEST.LRN");
    if (step.taught != nullptr) WriteFileBytes("TEST.LRN", step.taught);
    t.terminal.Press(kKeyEnter);
    control::CheckLogCommand(app);
    EXPECT_EQ(ReadFileBytes("TEST.CHK"), step.expected) << step.what;
  }
}

// The notice reaches the terminal itself, not only the cells, since no wait follows it before
// the work; when the work ends the cells under it come back.
TEST_F(ContestReportsTest, TheWorkingNoticeIsOnTheTerminalWhileTheWorkRuns) {
  auto shownText = [this](int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) {
      text += static_cast<char>(
          t.terminal
              .Shown()[static_cast<std::size_t>((row - 1) * platform::kScreenColumns + column - 1)]
              .ch);
    }
    return text;
  };
  screens::ShowNotice(app.console, "Cabrillo ready -> TEST.CBR");
  const platform::ScreenCells before = app.console.cells;
  {
    control::WorkingNotice working(app.console);
    EXPECT_EQ(shownText(19, 14, 25), " WORKING... ");
    EXPECT_EQ(RowText(app, 19, 14, 25), " WORKING... ");
  }
  EXPECT_EQ(app.console.cells, before);
}

// NAME.LRN is a companion file: no plain file under its name leaves it alone, and CALLS.DAT
// is saved all the same.
TEST_F(ContestReportsTest, ATaughtCallsFileThatIsNoPlainFileNeverStopsTheSave) {
  WriteFileBytes("CALLS.DAT", "S51ABC  LJ\r\n");
  WriteFileBytes("ELSEWHERE", "kept\r\n");
  std::filesystem::create_symlink("ELSEWHERE", "TEST.LRN");
  FillSampleLog(app);
  app.switches.dbaseOn = true;
  app.db.dbCapacity = core::kMaxDatabaseEntries;
  control::LoadCallDatabase(app.db, app.switches.dbaseOn);
  control::LearnCall(app, "S51ABD", "LJ");
  control::SaveCallDatabase(app.db, app.names.logName);
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "S51ABC  LJ\r\nS51ABD  LJ\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink("TEST.LRN"));
  EXPECT_EQ(ReadFileBytes("ELSEWHERE"), "kept\r\n");
  EXPECT_TRUE(app.db.taught.empty());
}

// A log from an older run with an impossible time: the export leaves the contact out and a
// pop-up names it, to correct with Alt-F.
TEST_F(ContestReportsTest, CabrilloNamesTheContactsItLeavesOut) {
  FillSampleLog(app);
  app.log.Slot(3).time.assign("99AA");
  t.terminal.Press(kKeyEnter).Press(kKeyEnter).Press(kKeyEnter);
  EXPECT_THROW(control::CabrilloCommand(app), platform::ScriptExhausted);  // the pop-up waits
  EXPECT_NE(RowText(app, 3).find(" CABRILLO "), std::string::npos);
  EXPECT_EQ(RowText(app, 4, 4, 65),
            "Not in TEST.CBR: no real time or date. Correct them with Alt-F");
  EXPECT_EQ(RowText(app, 6, 4, 55), "QSO    3  YU1ABCDEFGHIJK  time \"99AA\", date \"010100\"");
  const std::string cabrillo = ReadFileBytes("TEST.CBR");
  EXPECT_EQ(cabrillo.find("YU1ABCDEFGHIJK"), std::string::npos);
  EXPECT_NE(cabrillo.find("YU7AA"), std::string::npos);
}

TEST_F(ContestReportsTest, TheCabrilloFormOffersWhatWasKeptOrTheHeadersOperator) {
  struct Case {
    const char* name;
    const char* keptFile;  // TEST.CBH before the export, or none
    const char* operatorName;
    const char* file;  // TEST.CBH after three Enters
  };
  for (const Case& c : {
           Case{"kept answers", "HIGH\r\nS51A @S59ABC\r\nA@B.CD\r\n", "S59XYZ",
                "HIGH\r\nS51A @S59ABC\r\nA@B.CD\r\n"},
           Case{"the operator's call", nullptr, "S59XYZ", "LOW\r\nS59XYZ\r\n\r\n"},
           Case{"a name: the own call", nullptr, "Jovan", "LOW\r\nYU1ABC\r\n\r\n"},
           Case{"an edited file", "100W\r\nJOVAN\r\n\r\n", "S59XYZ", "LOW\r\nS59XYZ\r\n\r\n"},
           // Longer than the form's fields: not offered, as they could not be typed.
           Case{"values too long", "QRP\r\nS51A S52B S53C S54D S55E S56F S57G\r\nA@B.CD\r\n",
                "S59XYZ", "QRP\r\nS59XYZ\r\nA@B.CD\r\n"},
           Case{"values too long", "QRP\r\nS51A\r\nOPERATOR.OF.S51A@EXAMPLE.CO.SI\r\n", "S59XYZ",
                "QRP\r\nS51A\r\n\r\n"},
           Case{"an operators list too long", nullptr, "S51A S52B S53C S54D S55E S56F S57G",
                "LOW\r\nYU1ABC\r\n\r\n"},
       }) {
    std::filesystem::remove("TEST.CBH");
    if (c.keptFile != nullptr) WriteFileBytes("TEST.CBH", c.keptFile);
    TestApp run;
    FillSampleLog(run.app);
    run.app.header.operatorName.assign(c.operatorName);
    run.terminal.Press(kKeyEnter).Press(kKeyEnter).Press(kKeyEnter);
    control::CabrilloCommand(run.app);
    EXPECT_EQ(ReadFileBytes("TEST.CBH"), c.file) << c.name;
    EXPECT_FALSE(std::filesystem::exists("TEST.PAR")) << c.name;
    EXPECT_NE(ReadFileBytes("TEST.CBR").find("CATEGORY-POWER: "), std::string::npos) << c.name;
    EXPECT_EQ(run.app.console.cursorShape, console::kOverwriteCursor) << c.name;
  }
}

TEST(LogCheckPopup, PausesAfterEachFullPageAndEscEndsTheListing) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 25; ++i) lines.push_back("line " + std::to_string(i));
  struct Case {
    int keys;
    int firstShown;  // the line on the first interior row when the script ends
  };
  for (Case k : {Case{0, 1}, Case{1, 7}}) {
    TestApp run;
    for (int i = 0; i < k.keys; ++i) run.terminal.Press(kKeyEnter);
    EXPECT_THROW(screens::ShowLogCheckPopup(run.app.console, lines), platform::ScriptExhausted);
    EXPECT_NE(RowText(run.app, 3).find(" CHECK LOG "), std::string::npos);
    EXPECT_EQ(RowText(run.app, 4, 4, 10), "line " + std::to_string(k.firstShown) + " ");
    EXPECT_EQ(RowText(run.app, 22, 4, 10), "line " + std::to_string(k.firstShown + 18));
  }
  TestApp run;
  auto before = run.app.console.cells;
  run.terminal.Press(platform::kKeyEsc).Type("z");
  screens::ShowLogCheckPopup(run.app.console, lines);
  EXPECT_EQ(run.app.console.cells, before);
  EXPECT_EQ(run.terminal.KeysLeft(), 0u);  // keys typed ahead are dropped, as Alt-D does
}

}  // namespace
}  // namespace kal::test
