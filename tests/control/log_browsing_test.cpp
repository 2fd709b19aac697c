/*
 * Runs the log window's browsing commands on a generated log and checks the current line, its
 * window row and the lines drawn. MakeLog takes the number of contacts, the current line and its
 * row; 0 as current line means the entry line after the last contact. The window holds eleven
 * lines, so its top line is the current index minus the row plus one. MarkLogWindow puts a marker
 * in the window beforehand, and a marker that survives proves nothing was redrawn.
 */
#include "control/log_browsing.h"

#include <gtest/gtest.h>

#include "control/contact_scoring.h"
#include "log_fixture.h"

namespace kal::control {

using namespace console;
using namespace screens;
namespace {

using test::RowText;

class BrowsingTest : public test::LogFixture {};

TEST_F(BrowsingTest, LineMovesStayOnScreenOrRedrawAtTheEdges) {
  MakeLog(40, 20, 1);
  MarkLogWindow();
  LineDown(app);  // row 1 to 2: no redraw
  EXPECT_EQ(log.currentIndex, 21);
  EXPECT_EQ(app.view.currentRow, 2);
  EXPECT_EQ(NumberOnRow(1), 0);
  LineUp(app);
  LineUp(app);  // past the top row: the new line is drawn on row 1
  EXPECT_EQ(log.currentIndex, 19);
  EXPECT_EQ(app.view.currentRow, 1);
  EXPECT_EQ(Page(), Lines(19));

  MakeLog(40, 30, 11);
  LineDown(app);  // past the bottom row
  EXPECT_EQ(log.currentIndex, 31);
  EXPECT_EQ(app.view.currentRow, 11);
  EXPECT_EQ(Page(), Lines(21));
}

TEST_F(BrowsingTest, NoMovePastTheEndsOfTheLog) {
  MakeLog(40, 1, 1);
  LineUp(app);
  EXPECT_EQ(log.currentIndex, 1);
  EXPECT_EQ(app.view.currentRow, 1);
  MakeLog(40, 0, 10);
  LineDown(app);
  EXPECT_EQ(log.currentIndex, 41);
  EXPECT_EQ(app.view.currentRow, 10);
}

TEST_F(BrowsingTest, PagesAreElevenLinesAndStopAtTheEnds) {
  struct Case {
    const char* name;
    bool forward;
    int current, row;
    int endIndex, endRow;
    int firstShown;  // 0: the window is not redrawn
  } cases[] = {
      {"PgDn from line 5 of 40", true, 5, 5, 16, 11, 6},
      {"PgUp from line 4 on row 4", false, 4, 4, 1, 1, 0},
      {"PgDn from line 35 stops on the entry line", true, 35, 11, 41, 11, 31},
      {"PgUp from the entry line", false, 41, 11, 30, 1, 30},
      {"PgDn within the window", true, 30, 1, 41, 11, 31},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    MakeLog(40, k.current, k.row);
    MarkLogWindow();
    if (k.forward) {
      PageForward(app);
    } else {
      PageBack(app);
    }
    EXPECT_EQ(log.currentIndex, k.endIndex);
    EXPECT_EQ(app.view.currentRow, k.endRow);
    if (k.firstShown == 0) {
      EXPECT_EQ(RowText(app, 7, 2, 4), "~~~");
    } else {
      EXPECT_EQ(Page(), Lines(k.firstShown));
    }
  }
}

TEST_F(BrowsingTest, PagingRestoresTheCursorOfTheEditingMode) {
  for (bool insert : {false, true}) {
    MakeLog(40, 5, 5);
    app.editor.insertMode = insert;
    PageForward(app);
    EXPECT_EQ(app.console.cursorShape, insert ? kInsertCursor : kOverwriteCursor);
    PageBack(app);
    EXPECT_EQ(app.console.cursorShape, insert ? kInsertCursor : kOverwriteCursor);
  }
}

TEST_F(BrowsingTest, ScrollingRunsToTheEndOfTheLog) {
  MakeLog(40, 1, 1);
  ScrollToEnd(app);
  EXPECT_EQ(log.currentIndex, 41);
  EXPECT_EQ(app.view.currentRow, 11);
  EXPECT_EQ(Page(), Lines(31));
  ScrollToStart(app);
  EXPECT_EQ(log.currentIndex, 1);
  EXPECT_EQ(app.view.currentRow, 1);
  EXPECT_EQ(Page(), Lines(1));
}

TEST_F(BrowsingTest, AKeyStopsTheScrollAndDoesNotReachTheField) {
  MakeLog(40, 1, 1);
  t.terminal.Type("XY");
  ScrollToEnd(app);
  EXPECT_EQ(log.currentIndex, 2);
  EXPECT_EQ(app.view.currentRow, 2);
  EXPECT_EQ(t.terminal.Style(), platform::CursorStyle::Hidden);  // while it scrolled
  EXPECT_EQ(app.console.cursorShape, kOverwriteCursor);
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);
  // The Y queued behind the X is gone as well, so nothing typed to stop the scroll can end up in a
  // field.
  EXPECT_THROW(ReadKeyCode(app.console), platform::ScriptExhausted);

  MakeLog(40, 0, 11);
  t.terminal.Press(platform::key::kDown);  // an extended key: both halves are discarded
  ScrollToStart(app);
  EXPECT_EQ(log.currentIndex, 40);
  EXPECT_EQ(app.view.currentRow, 10);
  EXPECT_FALSE(KeyWaiting(app.console));
}

TEST_F(BrowsingTest, JumpsToBeginAndEndNeedMoreThanNineContacts) {
  // With 9 contacts both jumps leave the line, the row and the window alone; the tenth contact
  // below is enough to enable them.
  MakeLog(9, 0, 10);
  MarkLogWindow();
  JumpToBegin(app);
  JumpToEnd(app);
  EXPECT_EQ(log.currentIndex, 10);
  EXPECT_EQ(app.view.currentRow, 10);
  EXPECT_EQ(RowText(app, 7, 2, 4), "~~~");

  MakeLog(10, 0, 10);
  JumpToBegin(app);
  EXPECT_EQ(log.currentIndex, 1);
  EXPECT_EQ(app.view.currentRow, 1);
  EXPECT_EQ(Page(), Lines(1));
  EXPECT_EQ(CursorColumn(app.console), kCallColumn);
  EXPECT_EQ(CursorRow(app.console), 1);

  JumpToEnd(app);
  EXPECT_EQ(log.currentIndex, 11);
  EXPECT_EQ(app.view.currentRow, 11);
  EXPECT_EQ(Page(), Lines(1));
  EXPECT_EQ(CursorColumn(app.console), kCallColumn);
  EXPECT_EQ(CursorRow(app.console), 11);
}

TEST_F(BrowsingTest, JumpToNumberTakesTheFirstWordAsALoggedNumber) {
  struct Case {
    const char* typed;
    int jumpsTo;  // 0: nothing changes
  } cases[] = {{"7\r", 7},          {"0\r", 0},   {"41\r", 0},
               {"abc\r", 0},        {"-3\r", 0},  {"7x\r", 0},
               {"\r  12 99\r", 12}, {"40\r", 40}, {"99999999999999999999\r", 0}};
  // Only 1 to 40 count as logged, since 41 is the entry line. An empty answer is passed over and
  // the 99 after 12 is ignored, but 7x is refused whole, and so is a number too large for an int.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    MakeLog(40, 0, 10);
    MarkLogWindow();
    platform::ScreenCells before = app.console.cells;
    t.terminal.Type(k.typed);
    JumpToNumber(app);
    EXPECT_TRUE(app.console.popupStack.empty());
    // Cells are stored row by row, 80 to a row, while coordinates count from 1: column 23 of row
    // 22 is index 21 * 80 + 22 = 1702.
    for (int row = 22; row <= 24; ++row)  // the pop-up's rectangle is restored
      for (int col = 23; col <= 41; ++col)
        EXPECT_EQ(CellAt(app.console, col, row),
                  before[static_cast<size_t>((row - 1) * 80 + col - 1)]);
    if (k.jumpsTo == 0) {
      EXPECT_EQ(app.console.cells, before);
      EXPECT_EQ(log.currentIndex, 41);
      EXPECT_EQ(app.view.currentRow, 10);
    } else {
      EXPECT_EQ(log.currentIndex, k.jumpsTo);
      EXPECT_EQ(app.view.currentRow, 1);
      EXPECT_EQ(Page(), Lines(k.jumpsTo));  // near the end: the entry and prepared lines
      EXPECT_EQ(CursorColumn(app.console), kCallColumn);
      EXPECT_EQ(CursorRow(app.console), 1);
    }
  }
}

TEST_F(BrowsingTest, JumpDialogPromptsForTheNumber) {
  MakeLog(40, 0, 10);
  // Without Enter the script runs out inside the dialog, and the exception leaves the pop-up on
  // screen to be inspected.
  t.terminal.Type("7");
  EXPECT_THROW(JumpToNumber(app), platform::ScriptExhausted);
  EXPECT_EQ(RowText(app, 22, 23, 41), "╔════ JUMP TO ════╗");
  EXPECT_EQ(RowText(app, 23, 24, 40), "  QSO Nr : 7     ");
  EXPECT_EQ(test::AttrAt(app, 24, 23) & 0x0F, kWhite);
}

TEST_F(BrowsingTest, BandAndPeriodKeysOnTheEntryLineSetTheRunValues) {
  MakeLog(40, 0, 10);
  ChangeBand(app, 2);
  ChangePeriod(app, 3);
  EXPECT_EQ(app.slot.currentBand, 2);
  EXPECT_EQ(app.slot.currentPeriod, 3);
  // The line itself takes them at once, so the check after the key runs for them.
  EXPECT_EQ(log.Slot(41).band, "40");
  EXPECT_EQ(log.Slot(41).period, 3);
  // The statistics window is redrawn once, at the end of the key's step, with the period-3
  // row highlighted (screen row 9).
  EXPECT_TRUE(app.changed.statistics);
  // The two keys have only raised the flag; the area stays blank until ShowChangedStatistics draws
  // it and clears the flag.
  EXPECT_EQ(test::RowText(app, 15, 62, 80), std::string(19, ' '));
  ShowChangedStatistics(app);
  EXPECT_FALSE(app.changed.statistics);
  EXPECT_EQ(test::RowText(app, 15, 62, 80), "  BAND(m)   PERIOD ");
  // The highlight flips background bits only: 0x3F ^ 0x50 = 0x6F, so the foreground stays F.
  EXPECT_EQ(test::AttrAt(app, 63, 9), 0x3F ^ 0x50);
  EXPECT_EQ(test::AttrAt(app, 63, 7), 0x3F);
  ChangeBand(app, 1);
  EXPECT_EQ(app.slot.currentBand, 1);
  // The log window is current again afterwards.
  EXPECT_EQ(app.console.x1, kLogWindowX1);
  EXPECT_EQ(app.console.y2, kLogWindowY2);
}

TEST_F(BrowsingTest, BandAndPeriodKeysOnAnOldLineChangeOnlyThatRecord) {
  MakeLog(40, 12, 3);
  ChangeBand(app, 2);
  ChangePeriod(app, 2);
  EXPECT_EQ(log.Slot(12).band, "40");
  EXPECT_EQ(log.Slot(12).period, 2);
  EXPECT_EQ(log.Slot(11).band, "80");
  EXPECT_EQ(log.Slot(11).period, 1);
  EXPECT_EQ(app.slot.currentBand, 1);
  EXPECT_EQ(app.slot.currentPeriod, 1);
  // Called so that a redraw left pending by either key would show up in the blank area.
  ShowChangedStatistics(app);
  EXPECT_EQ(test::RowText(app, 15, 62, 80), std::string(19, ' '));  // no statistics drawn
  ChangeBand(app, 1);
  EXPECT_EQ(log.Slot(12).band, "80");
}

}  // namespace
}  // namespace kal::control
