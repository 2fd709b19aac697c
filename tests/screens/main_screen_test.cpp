/*
 * Draws the parts of the main screen on a test console and compares characters, colours and window
 * settings. Most tests fill a log with PrepareLog, draw single lines or whole pages, and read the
 * cells back with RowText, CharAt and AttrAt, which count rows and columns from 1 on the whole
 * screen. The log drawing calls count rows inside the log window instead, where row 1 is screen
 * row 7. Tests that draw a whole window call DrawLogFrame first, as it clears the interior and
 * leaves the window and colour set.
 */
#include "screens/main_screen.h"

#include <gtest/gtest.h>

#include "entry_screen_fixture.h"
#include "test_support.h"

namespace kal::screens {

using namespace console;
namespace {

using test::AttrAt;
using test::CharAt;
using test::RowText;

// Background 2 in the high four bits, text colour 15 in the low four.
constexpr uint8_t kWhiteOnGreen = 0x2F;

class MainScreenTest : public ::testing::Test {
 protected:
  test::TestScreen t;
  // A reference into `t`, so `t` has to stay declared before it: members are initialised in the
  // order of their declaration.
  Console& c = t.console;
  core::ContestLog log;

  // Fills screen row `row` with X in a foreign colour, to see which cells a drawing touches.
  void Scribble(int row) {
    // All 80 columns are filled, so cells outside the log window can be checked for stray writes
    // too.
    for (int col = 1; col <= 80; ++col) CellAt(c, col, row) = Cell{'X', 0x4E};
  }
  // The QSO number shown on a log window row, or "" for a blank row.
  std::string NumberOnRow(int row) {
    // The number is right-aligned in four columns, so QSO 27 reads "  27" and comparisons need the
    // leading blanks.
    std::string text = RowText(c, kLogWindowY1 + row - 1, 4, 7);
    return text == "    " ? "" : text;
  }
  bool RowBlank(int row) {
    // Compares characters only, over the 59 columns of the window's interior; colours need a check
    // of their own.
    return RowText(c, kLogWindowY1 + row - 1, 2, 60) == std::string(59, ' ');
  }
};

TEST_F(MainScreenTest, SelectAreaPicksTheHeaderOrTheCheckArea) {
  // The arguments are background, text colour, area and whether to clear. Background 4 with text
  // 15 gives 4 * 16 + 15 = 0x4F, while the clearing itself runs with light grey text, 0x47.
  SelectArea(c, 4, 15, 1, true);
  EXPECT_EQ(c.x1, 2);
  EXPECT_EQ(c.y2, 5);
  EXPECT_EQ(AttrAt(c, 2, 1), 0x47);  // cleared before the text colour is set
  EXPECT_EQ(AttrAt(c, 1, 1), 0x07);
  EXPECT_EQ(c.attr, 0x4F);
  SelectArea(c, 1, 14, 2, false);
  EXPECT_EQ(c.x1, 1);
  EXPECT_EQ(c.y1, 19);
  EXPECT_EQ(c.x2, 60);
  EXPECT_EQ(c.y2, 25);
  EXPECT_EQ(c.attr, 0x1E);
  SelectArea(c, 3, 15, 7, false);  // any other area keeps the window
  EXPECT_EQ(c.y1, 19);
  EXPECT_EQ(c.attr, 0x3F);
}

TEST_F(MainScreenTest, LogLineFieldsLandInTheirColumnsAndClearOnlyTheirRuns) {
  test::entry_screen::PrepareLog(log, c, 12);
  core::QsoRecord& r = log.Slot(12);
  r.time.assign("1234");
  r.call.assign("PA0ABC");
  r.rstReceived.assign("57");
  r.numberReceived.assign("007");
  r.band.assign("40");
  r.multiplier.assign("ZH");
  r.district.assign("ZH");
  r.period = 2;
  Scribble(9);
  DrawLogLine(c, log, 12, 3);
  // Screen columns 2..60: untouched cells keep their X.
  EXPECT_EQ(RowText(c, 9, 2, 60), "XX  12 X1234 PA0ABC        59  57  007 XZH  40XX2XXZHXX(2)X");
  // Includes blanks written as part of a field, such as column 8 behind the number: they carry the
  // window's colour as well.
  for (int col : {4, 8, 15, 29, 42, 46, 50, 53, 57, 59}) {
    EXPECT_EQ(AttrAt(c, col, 9), kWhiteOnGreen) << col;
  }
  EXPECT_EQ(AttrAt(c, 9, 9), 0x4E);  // never written
}

TEST_F(MainScreenTest, InvalidDuplicateAndUnmarkedLinesOverAnOldLine) {
  test::entry_screen::PrepareLog(log, c, 5);
  log.Slot(2).district.assign(core::kInvalidMark);
  log.Slot(2).points = 0;
  log.Slot(2).multiplier.clear();
  log.Slot(3).points = 0;  // a duplicate
  log.Slot(3).multiplier.clear();

  DrawLogLine(c, log, 1, 1);  // carries the mark "ZH"
  DrawLogLine(c, log, 2, 1);  // drawn over it without a mark
  EXPECT_EQ(RowText(c, 7, 42, 43), "■■");
  EXPECT_EQ(RowText(c, 7, 50, 50), "0");
  EXPECT_EQ(RowText(c, 7, 53, 54), "  ");

  DrawLogLine(c, log, 3, 2);
  EXPECT_EQ(RowText(c, 8, 42, 43), "UT");
  EXPECT_EQ(RowText(c, 8, 50, 50), "0");
  EXPECT_EQ(RowText(c, 8, 57, 59), "(1)");
}

// The number received has four columns, and "064" must blank the fourth or the row would read
// "0644".
TEST_F(MainScreenTest, AShorterNumberReceivedLeavesNoStaleDigit) {
  test::entry_screen::PrepareLog(log, c, 2);
  log.Slot(1).numberReceived.assign("1234");
  log.Slot(2).numberReceived.assign("064");
  DrawLogLine(c, log, 1, 4);
  EXPECT_EQ(RowText(c, 10, 37, 40), "1234");
  DrawLogLine(c, log, 2, 4);
  EXPECT_EQ(RowText(c, 10, 37, 40), "064 ");
}

TEST_F(MainScreenTest, RowsBeyondTheCapacityAreBlankedWithoutScrolling) {
  // Five QSOs in a log with room for ten, so index 11 is the first one past the capacity.
  test::entry_screen::PrepareLog(log, c, 5, 10);
  // A marker for scrolling: if blanking the window's bottom row moved the contents up, this number
  // would leave row 10.
  DrawLogLine(c, log, 10, 10);
  for (int row : {3, 11}) {
    Scribble(kLogWindowY1 + row - 1);
    DrawLogLine(c, log, 11, row);
    EXPECT_TRUE(RowBlank(row)) << row;
    // RowBlank ignores colours, so the last column of the window is checked here for the
    // background.
    EXPECT_EQ(AttrAt(c, 60, kLogWindowY1 + row - 1), kWhiteOnGreen);
    EXPECT_EQ(CharAt(c, 61, kLogWindowY1 + row - 1), 'X');  // outside the window
  }
  EXPECT_EQ(NumberOnRow(10), "  10");  // row 11 was blanked in place, nothing scrolled
}

TEST_F(MainScreenTest, FillLogWindowShowsTheLastLinesAndTheEntryLine) {
  struct Case {
    int logged;
    int firstShown;  // on row 1
    int entryRow;
  } cases[] = {{0, 1, 1}, {5, 1, 6}, {9, 1, 10}, {10, 2, 10}, {25, 17, 10}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.logged);
    test::TestScreen fresh;
    Console& a = fresh.console;
    core::ContestLog freshLog;
    test::entry_screen::PrepareLog(freshLog, a, k.logged);
    freshLog.currentIndex = 1;
    DrawLogFrame(a);
    const int currentRow = FillLogWindow(a, freshLog);
    // Set here by the test, so the next check is about nextIndex: 26 after 25 logged QSOs.
    freshLog.currentIndex = freshLog.nextIndex;
    EXPECT_EQ(freshLog.currentIndex, k.logged + 1);
    EXPECT_EQ(currentRow, k.entryRow);
    for (int row = 1; row <= 11; ++row) {
      int line = k.firstShown + row - 1;
      std::string number = RowText(a, kLogWindowY1 + row - 1, 4, 7);
      if (row <= k.entryRow) {
        EXPECT_EQ(number, test::entry_screen::Padded(line, 4, ' ')) << row;
      } else {
        EXPECT_EQ(RowText(a, kLogWindowY1 + row - 1, 2, 60), std::string(59, ' ')) << row;
      }
    }
    // The entry line shows the prepared slot: no call, period "(0)".
    EXPECT_EQ(RowText(a, kLogWindowY1 + k.entryRow - 1, 15, 28), std::string(14, ' '));
    EXPECT_EQ(RowText(a, kLogWindowY1 + k.entryRow - 1, 57, 59), "(0)");
    // With an empty log the entry line is on row 1 and has no QSO above it to compare.
    if (k.logged > 0) {
      std::string call = "DL" + std::to_string(k.logged) + "AB";
      EXPECT_EQ(RowText(a, kLogWindowY1 + k.entryRow - 2, 15, 28),
                call + std::string(14 - call.size(), ' '));
    }
  }
}

// Row 1 holds the current line with CurrentAtTop, so row r shows 26 + r and the capacity of 35 is
// reached on row 9. With CurrentAtBottom the current line is on row 11 and row 1 shows 20 - 10 =
// 10. Drawing a page must not move currentIndex.
TEST_F(MainScreenTest, PagesAroundTheCurrentLine) {
  test::entry_screen::PrepareLog(log, c, 30, 35);
  DrawLogFrame(c);
  log.currentIndex = 27;
  DrawLogPage(c, log, PageDirection::CurrentAtTop);
  EXPECT_EQ(NumberOnRow(1), "  27");
  EXPECT_EQ(NumberOnRow(4), "  30");
  EXPECT_EQ(NumberOnRow(5), "  31");  // the entry line, then prepared empty slots
  // An unused slot is not blank: besides its number it shows 0 points in column 50 and the period
  // "(0)" from column 57.
  EXPECT_EQ(RowText(c, kLogWindowY1 + 5, 4, 59),
            "  32" + std::string(42, ' ') + "0" + std::string(6, ' ') + "(0)");
  EXPECT_EQ(NumberOnRow(9), "  35");
  EXPECT_TRUE(RowBlank(10));  // past the capacity
  EXPECT_TRUE(RowBlank(11));
  EXPECT_EQ(log.currentIndex, 27);

  log.currentIndex = 20;
  DrawLogPage(c, log, PageDirection::CurrentAtBottom);
  EXPECT_EQ(NumberOnRow(1), "  10");
  EXPECT_EQ(NumberOnRow(11), "  20");
  EXPECT_EQ(log.currentIndex, 20);
}

TEST_F(MainScreenTest, HeaderBoxTextsAndColours) {
  struct Case {
    // The texts are padded to a fixed width, four for DBASE and three for CHK, so "ON" leaves no F
    // of an earlier "OFF" behind.
    bool dbaseOn, chkOn;
    const char* dbase;
    const char* chk;
  } cases[] = {{false, true, "OFF ", "ON "}, {true, false, "ON  ", "OFF"}};
  for (const auto& k : cases) {
    test::TestScreen fresh;
    Console& a = fresh.console;
    core::ContestHeader header;
    header.ownCall.assign("9A1KDE");
    // The file name is passed in small letters and must appear in capitals.
    DrawHeaderBox(a, "test1", header.ownCall.view(), k.dbaseOn, k.chkOn);

    EXPECT_EQ(RowText(a, 24, 62, 80), "    Alt-H   HELP   ");
    EXPECT_EQ(RowText(a, 25, 62, 80), std::string(19, ' '));
    EXPECT_EQ(RowText(a, 1, 62, 80), " TIME -" + std::string(12, ' '));
    for (auto [col, row] : {std::pair{62, 24}, {80, 25}, {62, 1}, {80, 1}}) {
      EXPECT_EQ(AttrAt(a, col, row), 0x3F);
    }
    EXPECT_EQ(RowText(a, 1, 5, 7), "╔══");
    EXPECT_EQ(RowText(a, 1, 57, 57), "╗");
    EXPECT_EQ(RowText(a, 2, 5, 5), "║");
    EXPECT_EQ(RowText(a, 2, 57, 57), "║");
    EXPECT_EQ(RowText(a, 3, 5, 6), "╚═");
    EXPECT_EQ(RowText(a, 3, 57, 57), "╝");
    EXPECT_EQ(RowText(a, 2, 10, 52), "K A L D E R O N   T E S T   L O G  ver 3.3ß");
    // Rows 4 and 5 from screen column 6; the switch texts start in column 34.
    std::string row4(55, ' '), row5(55, ' ');
    row4.replace(0, 19, "F I L E   :   TEST1");
    // Offset 28 is screen column 34. The label takes 13 characters, so the switch text starts in
    // column 47, and the replaced length of 17 is 13 + 4, which keeps the row at 55 characters.
    row4.replace(28, 17, std::string("DBASE     :  ") + k.dbase);
    row5.replace(0, 20, "C A L L   :   9A1KDE");
    row5.replace(28, 16, std::string("CHK       :  ") + k.chk);
    EXPECT_EQ(RowText(a, 4, 6, 60), row4);
    EXPECT_EQ(RowText(a, 5, 6, 60), row5);
    EXPECT_EQ(RowText(a, 4, 47, 50), k.dbase);
    EXPECT_EQ(RowText(a, 5, 47, 49), k.chk);
    for (int row = 1; row <= 5; ++row) {
      EXPECT_EQ(AttrAt(a, 2, row), 0x4F);
      EXPECT_EQ(AttrAt(a, 60, row), 0x4F);
      EXPECT_EQ(AttrAt(a, 1, row), 0x07);  // outside the box: as the screen was cleared
      EXPECT_EQ(AttrAt(a, 61, row), 0x07);
    }
  }
}

TEST_F(MainScreenTest, LogFrameTitleRowAndClearedWindow) {
  // Old contents on a middle row show that the frame's sides are drawn and the interior is
  // cleared, not merely coloured.
  Scribble(12);
  DrawLogFrame(c);
  EXPECT_EQ(RowText(c, 6, 1, 61), "╔═════#══UTC════CALL════════RS══RR══NRR══DIS═BA═POI═MUL═PER═╗");
  // The labels stand above their fields' columns.
  EXPECT_EQ(RowText(c, 6, 7, 7), "#");
  EXPECT_EQ(RowText(c, 6, 10, 12), "UTC");
  EXPECT_EQ(RowText(c, 6, 57, 59), "PER");
  for (int col = 7; col <= 59; ++col) {
    // 0xCD is the double horizontal line of code page 437. Line cells stay light grey and the
    // label characters between them are light cyan.
    uint8_t expected = CharAt(c, col, 6) == 0xCD ? 0x07 : 0x0B;
    EXPECT_EQ(AttrAt(c, col, 6), expected) << col;
  }
  EXPECT_EQ(RowText(c, 18, 1, 3), "╚══");
  EXPECT_EQ(RowText(c, 18, 61, 61), "╝");
  EXPECT_EQ(RowText(c, 12, 1, 1), "║");
  EXPECT_EQ(RowText(c, 12, 61, 61), "║");
  EXPECT_EQ(AttrAt(c, 1, 12), 0x07);
  EXPECT_EQ(RowText(c, 12, 2, 60), std::string(59, ' '));
  for (auto [col, row] : {std::pair{2, 7}, {60, 17}, {30, 12}}) {
    EXPECT_EQ(AttrAt(c, col, row), kWhiteOnGreen);
  }
  // The call ends with the window set to the interior, 59 columns by 11 rows, and its colour
  // active, ready for drawing log lines.
  EXPECT_EQ(c.attr, kWhiteOnGreen);
  EXPECT_EQ(WindowWidth(c), 59);
  EXPECT_EQ(WindowHeight(c), 11);
}

}  // namespace
}  // namespace kal::screens
