/*
 * Checks the list of logged calls that match what is being typed. PartialCallCheck compares the
 * start of the call and PartialDistrictCheck the start of the district; both list calls in log
 * order in the area below the log window. Each check replaces the list before it and leaves the
 * cursor, window and colours to the editor as they were.
 */
#include "screens/partial_check_window.h"

#include <gtest/gtest.h>

#include "log_fixture.h"
#include "screens/main_screen.h"

namespace kal::screens {

using namespace console;
namespace {

using test::AttrAt;
using test::RowText;

class PartialCheckTest : public test::LogFixture {
 protected:
  // Row 1 of the list is screen row 19, and each cell is read at its full width of 14.
  std::string ListCell(int column, int row) { return RowText(app, 18 + row, column, column + 13); }
  static std::string Padded(std::string s) {
    s.resize(14, ' ');
    return s;
  }
};

TEST_F(PartialCheckTest, ListFollowsThePrefixAsItIsTyped) {
  MakeLog(6, 0, 7, {"OH2AA", "OK1XY", "OH1BB", "DL1AA", "OH2BB", "ON4ZZ"});
  // Puts the cursor in the middle of a line, as during typing, so that a check that failed to
  // restore it would be noticed.
  MoveCursor(app.console, 16, 7);
  struct Step {
    const char* typed;
    std::vector<std::string> listed;
  } steps[] = {{"O", {"OH2AA", "OK1XY", "OH1BB", "OH2BB", "ON4ZZ"}},
               {"OH", {"OH2AA", "OH1BB", "OH2BB"}},
               {"OH2", {"OH2AA", "OH2BB"}},
               {"OH", {"OH2AA", "OH1BB", "OH2BB"}},  // after Backspace
               {"", {}}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    PartialCallCheck(app.console, log, s.typed);
    for (int r = 1; r <= 7; ++r) {
      // Rows after the last match must be blank. Going from O to OH shortens the list from five
      // calls to three, so rows 4 and 5 have to be wiped.
      std::string expected = r <= static_cast<int>(s.listed.size())
                                 ? Padded(s.listed[static_cast<size_t>(r - 1)])
                                 : Padded("");
      EXPECT_EQ(ListCell(3, r), expected);
    }
    EXPECT_EQ(AttrAt(app, 1, 19), 0x1F);
    EXPECT_EQ(AttrAt(app, 61, 25), 0x1F);
    EXPECT_EQ(CursorColumn(app.console), 16);
    EXPECT_EQ(CursorRow(app.console), 7);
    EXPECT_EQ(app.console.x1, kLogWindowX1);
    EXPECT_EQ(app.console.y1, kLogWindowY1);
    EXPECT_EQ(app.console.attr, 0x2F);
  }
}

TEST_F(PartialCheckTest, AtMost28CallsInFourColumnsOfSeven) {
  std::vector<std::string> calls;
  for (int i = 1; i <= 30; ++i) calls.push_back("OH" + std::to_string(i));
  MakeLog(30, 0, 10, calls);
  PartialCallCheck(app.console, log, "O");
  // Columns are 14 cells apart and filled from top to bottom, so OH8 heads the second one. Four
  // columns of seven hold 28 calls, and the last two of the 30 are left out.
  int columns[] = {3, 17, 31, 45};
  for (int k = 0; k < 4; ++k)
    for (int r = 1; r <= 7; ++r)
      EXPECT_EQ(ListCell(columns[k], r), Padded("OH" + std::to_string(k * 7 + r)));
  EXPECT_EQ(RowText(app, 19, 59, 61), "   ");
}

TEST_F(PartialCheckTest, TheLineBeingEditedIsNotListed) {
  MakeLog(5, 3, 3, {"OH1A", "OH2B", "OH3C", "OH4D", "OH5E"});
  PartialCallCheck(app.console, log, "OH");
  EXPECT_EQ(ListCell(3, 1), Padded("OH1A"));
  EXPECT_EQ(ListCell(3, 2), Padded("OH2B"));
  EXPECT_EQ(ListCell(3, 3), Padded("OH4D"));
  EXPECT_EQ(ListCell(3, 4), Padded("OH5E"));
  EXPECT_EQ(ListCell(3, 5), Padded(""));
}

TEST_F(PartialCheckTest, DistrictCheckListsTheCallsByDistrict) {
  MakeLog(4, 0, 5, {"OH1A", "OH2B", "OH3C", "OH4D"});
  log.Slot(1).district.assign("AB");
  log.Slot(2).district.assign("KB");
  log.Slot(3).district.assign("AC");
  log.Slot(4).district.assign("BA");
  PartialDistrictCheck(app.console, log, "A");
  EXPECT_EQ(ListCell(3, 1), Padded("OH1A"));
  EXPECT_EQ(ListCell(3, 2), Padded("OH3C"));
  EXPECT_EQ(ListCell(3, 3), Padded(""));
  // A longer text narrows the list: AB matched A but not AC, so OH3C moves up to the first row.
  PartialDistrictCheck(app.console, log, "AC");
  EXPECT_EQ(ListCell(3, 1), Padded("OH3C"));
  EXPECT_EQ(ListCell(3, 2), Padded(""));
}

}  // namespace
}  // namespace kal::screens
