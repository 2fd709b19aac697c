/*
 * Runs command words against a test application and checks what they leave on the screen, in the
 * switches, in the call database and on disk. The screen is read back as text and colour
 * attributes by column and row, both counted from 1. Keys for a command that asks something are
 * queued before the call, because the command reads them while it runs. Commands that draw outside
 * the log window are expected to make it current again, and the tests check this after several of
 * them. The quit question is called directly, with the log window and the cursor set up as during
 * the entry of a call.
 */
#include "control/commands.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "control/call_lookup.h"
#include "core/call_database.h"
#include "screens/main_screen.h"
#include "screens/notice_line.h"
#include "test_support.h"

namespace kal::control {
namespace {

using platform::kKeyEnter;
using platform::kKeyEsc;
namespace key = platform::key;
using test::AttrAt;
using test::RowText;

class CommandsTest : public ::testing::Test {
 protected:
  // Declared before app, which refers into it. GoogleTest builds a new fixture for each test, so
  // screen, switches and log start afresh.
  test::TestApp t;
  App& app = t.app;

  // Later output goes to the current window in the current colour, so a command that left its own
  // window set would send the next text of the log to the wrong place.
  void ExpectLogWindowCurrent() {
    const console::Console& c = app.console;
    EXPECT_EQ(c.x1, screens::kLogWindowX1);
    EXPECT_EQ(c.y1, screens::kLogWindowY1);
    EXPECT_EQ(c.x2, screens::kLogWindowX2);
    EXPECT_EQ(c.y2, screens::kLogWindowY2);
    EXPECT_EQ(c.attr, 0x2F);
  }
};

// A false return leaves the text to be taken as something other than a command, so nothing may
// have been drawn by then; the copy of the cells proves it.
TEST_F(CommandsTest, OnlyExactUpperCaseWordsAreCommands) {
  for (const char* call : {"PA0ABC", "list", "LISTX", "LIS", " LIST", "QUIT1"}) {
    auto before = app.console.cells;
    EXPECT_FALSE(RunCommand(app, call)) << call;
    EXPECT_EQ(app.console.cells, before) << call;
  }
}

// A command word typed over the start of a saved call, and what is not.
TEST(CommandTypedOver, FindsTheWordWhenTheRestIsTheEndOfTheCall) {
  struct Case {
    const char *text, *call, *word;
  };
  // In the first row ADIF typed over S59LMJT covers "S59L" and leaves "MJT", the end of the saved
  // call. In the second a shorter rest, "JT", still counts as its end. An empty result means that
  // no command was found.
  for (Case c : {Case{"ADIFMJT", "S59LMJT", "ADIF"}, Case{"ADIFJT", "S59LMJT", "ADIF"},
                 Case{"CABRILLOB", "YU1ABC/QRP/MB", "CABRILLO"}, Case{"MEMAA", "YT1AA", "MEM"},
                 Case{"ADIF", "YT1AA", ""},     // the word itself is the command as it stands
                 Case{"ADIFX", "S59LMJT", ""},  // the rest is not the end of the call
                 Case{"ADIFS59LMJT", "S59LMJT", "ADIF"},  // typed in front in insert mode
                 Case{"YT1AB", "YT1AA", ""},              // a correction
                 Case{"MEMYT1AB", "YT1AA", ""},           // no end of the call behind the word
                 Case{"LISTAAA", "YT1AA", ""}}) {         // more of the call than it holds
    EXPECT_EQ(CommandTypedOver(c.text, c.call), c.word) << c.text << " over " << c.call;
  }
}

TEST_F(CommandsTest, AnEmptyTextIsACommandThatDoesNothing) {
  auto before = app.console.cells;
  EXPECT_TRUE(RunCommand(app, ""));
  EXPECT_EQ(app.console.cells, before);
}

TEST_F(CommandsTest, NoticeIsUpperCasedOnMagentaFromColumn14) {
  screens::ShowNotice(app.console, "Contest log OK -> test.FIL");
  // The text has 26 characters, so with a blank on each side the window takes 28 cells. The 29th
  // cell read here, column 42, lies outside it.
  EXPECT_EQ(RowText(app, 19, 14, 42), " CONTEST LOG OK -> TEST.FIL  ");
  // The window is the text length plus two cells: columns 14 to 41.
  for (int column = 14; column <= 41; ++column) EXPECT_EQ(AttrAt(app, column, 19), 0x5F);
  EXPECT_NE(AttrAt(app, 42, 19), 0x5F);
  EXPECT_NE(AttrAt(app, 13, 19), 0x5F);
  ExpectLogWindowCurrent();
}

TEST_F(CommandsTest, NoticeIsCutTo35Characters) {
  // Of the 39 characters 35 are kept; with the two blanks they fill 37 cells, columns 14 to 50.
  screens::ShowNotice(app.console, std::string(35, 'a') + "TAIL");
  EXPECT_EQ(RowText(app, 19, 14, 50), " " + std::string(35, 'A') + " ");
  EXPECT_EQ(AttrAt(app, 50, 19), 0x5F);
  EXPECT_NE(AttrAt(app, 51, 19), 0x5F);
}

TEST_F(CommandsTest, MemShowsTheContactsThatStillFit) {
  struct Case {
    uint16_t capacity, nextIndex;
    const char* text;
  };
  // The number shown is capacity - nextIndex + 1, as nextIndex is the next free place counted from
  // 1: 500 - 101 + 1 = 400, and a full log of 3 with nextIndex 4 gives 0. The rows share one
  // screen, so the text is padded to 36 cells and a short number leaves nothing of a longer one.
  for (Case k : {Case{1000, 1, "  Memory available for 1000 QSO`s   "},
                 Case{3, 4, "  Memory available for 0 QSO`s      "},
                 Case{500, 101, "  Memory available for 400 QSO`s    "}}) {
    app.log.capacity = k.capacity;
    app.log.nextIndex = k.nextIndex;
    EXPECT_TRUE(RunCommand(app, "MEM"));
    EXPECT_EQ(RowText(app, 25, 3, 38), k.text);
    EXPECT_EQ(AttrAt(app, 3, 25), 0x6F);
    EXPECT_EQ(AttrAt(app, 38, 25), 0x6F);
    EXPECT_NE(AttrAt(app, 39, 25), 0x6F);
    ExpectLogWindowCurrent();
  }
}

TEST_F(CommandsTest, ChkTogglesAndShowsTheValueInTheHeader) {
  app.switches.chkOn = false;
  EXPECT_TRUE(RunCommand(app, "CHK"));
  EXPECT_TRUE(app.switches.chkOn);
  // "ON" is padded to three cells, or the last "F" of an earlier "OFF" would stay visible.
  EXPECT_EQ(RowText(app, 5, 47, 49), "ON ");
  EXPECT_EQ(AttrAt(app, 47, 5), 0x4F);
  ExpectLogWindowCurrent();
  EXPECT_TRUE(RunCommand(app, "CHK"));
  EXPECT_FALSE(app.switches.chkOn);
  EXPECT_EQ(RowText(app, 5, 47, 49), "OFF");
}

class FileCommandsTest : public test::InTempDir {
 protected:
  test::TestApp t;
  App& app = t.app;
};

// One full cycle: the first DBASE loads the file, the second writes the entries back and empties
// the memory. An entry is a whole line of the file without its CR LF, so changing dbEntry[0]
// changes the first line and leaves the second as it was.
TEST_F(FileCommandsTest, DbaseSavesAndReloadsTheDatabaseWhenCallsDatExists) {
  test::WriteFileBytes("CALLS.DAT", "YT1AA  YU\r\nYU1ZZ  BC\r\n");
  app.db.dbCapacity = 100;
  EXPECT_TRUE(RunCommand(app, "DBASE"));
  EXPECT_TRUE(app.switches.dbaseOn);
  EXPECT_EQ(app.db.dbCount, 2);
  EXPECT_EQ(RowText(app, 4, 47, 49), "ON ");
  EXPECT_EQ(AttrAt(app, 47, 4), 0x4F);

  app.db.dbEntry[0].assign("YT1AA  UC");  // changed in memory: the switch-off saves it
  EXPECT_TRUE(RunCommand(app, "DBASE"));
  EXPECT_FALSE(app.switches.dbaseOn);
  EXPECT_TRUE(app.db.dbEntry.empty());
  EXPECT_EQ(RowText(app, 4, 47, 49), "OFF");
  EXPECT_EQ(test::ReadFileBytes("CALLS.DAT"), "YT1AA  UC\r\nYU1ZZ  BC\r\n");
  EXPECT_EQ(app.console.y1, 7);  // the log window is current again
}

// The switch goes on, but the header is not redrawn and no CALLS.DAT is made.
TEST_F(FileCommandsTest, DbaseWithoutCallsDatOnlySwitchesTheFlag) {
  auto before = app.console.cells;
  EXPECT_TRUE(RunCommand(app, "DBASE"));
  EXPECT_TRUE(app.switches.dbaseOn);
  EXPECT_EQ(app.console.cells, before);
  EXPECT_FALSE(std::filesystem::exists("CALLS.DAT"));
}

// The save goes by what is in memory, not by whether the file is still there, so a call learned
// meanwhile is not lost. The loaded line keeps its two blanks while the learned one is written
// with three.
TEST_F(FileCommandsTest, DbaseOffSavesLearnedCallsEvenWhenCallsDatWasRemoved) {
  test::WriteFileBytes("CALLS.DAT", "YT1AA  YU\r\n");
  app.db.dbCapacity = 100;
  EXPECT_TRUE(RunCommand(app, "DBASE"));
  control::LearnCall(app, "OH2AB", "KB");
  std::filesystem::remove("CALLS.DAT");
  EXPECT_TRUE(RunCommand(app, "DBASE"));
  EXPECT_FALSE(app.switches.dbaseOn);
  EXPECT_TRUE(app.db.dbEntry.empty());
  EXPECT_EQ(test::ReadFileBytes("CALLS.DAT"), "YT1AA  YU\r\nOH2AB   KB\r\n");
  EXPECT_EQ(RowText(app, 4, 47, 49), "OFF");
}

TEST_F(FileCommandsTest, ExportsNameTheirFileInTheNotice) {
  app.names.logName = "test";
  app.log.capacity = 0;
  struct Case {
    const char* command;
    const char* notice;
    int enters;  // the Cabrillo form's three answers; the check listing closes on a key
  };
  for (Case c : {Case{"ADIF", " CONVERSION READY -> TEST.ADI ! ", 0},
                 Case{"CABRILLO", " CABRILLO READY -> TEST.CBR ", 3},
                 Case{"CHECKLOG", " LOG CHECK -> TEST.CHK ", 1}}) {
    // Queued first, since the command reads them during the call. The check for keys left over
    // shows that it took exactly this many.
    for (int i = 0; i < c.enters; ++i) t.terminal.Press(kKeyEnter);
    EXPECT_TRUE(RunCommand(app, c.command));
    EXPECT_EQ(t.terminal.KeysLeft(), 0u) << c.command;
    // The notice starts in column 14, so its last column is 13 plus its length: 28 characters end
    // in column 41.
    std::string shown = RowText(app, 19, 14, 13 + static_cast<int>(std::string(c.notice).size()));
    EXPECT_EQ(shown, c.notice) << c.command;
    EXPECT_EQ(AttrAt(app, 14, 19), 0x5F);
  }
}

class ConfirmQuitTest : public CommandsTest {
 protected:
  // Cursor positions count within the log window, RowText and AttrAt within the screen. The window
  // starts at screen row 7, so row 4 is screen row 10, and column 14 is screen column 15, where
  // the call cells begin.
  void SetUp() override {
    screens::UseLogWindow(app.console);
    app.view.currentRow = 4;
    console::MoveCursor(app.console, 14, 4);
    console::WriteText(app.console, "PA0ABC");
  }
};

TEST_F(ConfirmQuitTest, AnyOtherAnswerClearsTheCallCellsAndGoesOn) {
  for (platform::KeyCode answer : {platform::KeyCode{'n'}, platform::KeyCode{'N'}, kKeyEsc,
                                   platform::KeyCode{' '}, key::kUp}) {
    // Each answer gets an application of its own, set up as in SetUp, because the call cells are
    // cleared by the answer before.
    test::TestApp run;
    screens::UseLogWindow(run.app.console);
    run.app.view.currentRow = 4;
    console::MoveCursor(run.app.console, 14, 4);
    console::WriteText(run.app.console, "PA0ABC");
    auto before = run.app.console.cells;
    run.terminal.Press(answer).Type("Q");
    ConfirmQuit(run.app);  // returns: no ProgramEnd
    EXPECT_TRUE(run.app.console.popupStack.empty());
    EXPECT_EQ(RowText(run.app, 10, 15, 28), std::string(14, ' '));
    EXPECT_EQ(AttrAt(run.app, 15, 10), 0x2F);
    EXPECT_EQ(console::CursorColumn(run.app.console), 14);
    EXPECT_EQ(console::CursorRow(run.app.console), 4);
    // Nothing else changed: the pop-up restored what it covered.
    for (int i = 0; i < 2000; ++i) {
      // The cells lie row by row, 80 to a row: index 734 is column 15 of row 10, the first of the
      // 14 call cells skipped below.
      int column = i % 80 + 1, row = i / 80 + 1;
      if (row == 10 && column >= 15 && column <= 28) continue;
      ASSERT_EQ(run.app.console.cells[static_cast<size_t>(i)], before[static_cast<size_t>(i)])
          << column << "," << row;
    }
    // An extended answer is read whole: the next key is the one typed after it.
    EXPECT_EQ(console::ReadRawKey(run.app.console), 'Q');
  }
}

TEST_F(ConfirmQuitTest, AsksInTheQuitPopup) {
  // No key is queued, so the question runs out of input and throws while its pop-up is still open,
  // which leaves the pop-up on the screen for the checks below.
  EXPECT_THROW(ConfirmQuit(app), platform::ScriptExhausted);
  EXPECT_NE(RowText(app, 22, 18, 45).find(" QUIT "), std::string::npos);
  EXPECT_EQ(RowText(app, 23, 19, 44), "   Are you sure ?  (Y/N)  ");
  EXPECT_EQ(console::CursorColumn(app.console), 21);
}

}  // namespace
}  // namespace kal::control
