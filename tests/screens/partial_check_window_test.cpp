/*
 * Fills a contest log with known calls, runs the partial checks for a typed prefix, and reads the
 * listed calls back from the screen cells. Each test first builds its log with MakeLog, which also
 * makes the log window current, so the checks start from the state they must restore. Results are
 * compared as 14-cell list cells, blanks included, so a leftover of an earlier, longer list fails
 * the test.
 */
#include "screens/partial_check_window.h"

#include <gtest/gtest.h>

#include "log_fixture.h"
#include "screen_support.h"
#include "screens/main_screen.h"

namespace kal::screens {

using namespace console;
namespace {

using test::AttrAt;
using test::RowText;

// A log of logged contacts and the log window current, on a screen of their own.
class PartialCheckTest : public ::testing::Test {
 protected:
  test::TestScreen t;
  core::ContestLog log;

  // `logged` contacts, calls from `calls` (cycled) or OH1A.., the entry line current at
  // `current`; the log window current.
  void MakeLog(int logged, int current, const std::vector<std::string>& calls) {
    uint32_t freeMemory = 1000 * 90;
    core::CreateRecordSlots(log, freeMemory);
    test::FillContacts(log, logged, current, calls);
    screens::UseLogWindow(t.console);
  }
  // List row 1 is screen row 19, and 14 cells are read because the list columns start 14 apart (3,
  // 17, 31, 45).
  std::string ListCell(int column, int row) {
    return RowText(t.console, 18 + row, column, column + 13);
  }
  static std::string Padded(std::string s) {
    s.resize(14, ' ');
    return s;
  }
};

TEST_F(PartialCheckTest, ListFollowsThePrefixAsItIsTyped) {
  MakeLog(6, 0, {"OH2AA", "OK1XY", "OH1BB", "DL1AA", "OH2BB", "ON4ZZ"});
  MoveCursor(t.console, 16, 7);
  struct Step {
    const char* typed;
    std::vector<std::string> listed;
  } steps[] = {{"O", {"OH2AA", "OK1XY", "OH1BB", "OH2BB", "ON4ZZ"}},
               {"OH", {"OH2AA", "OH1BB", "OH2BB"}},
               {"OH2", {"OH2AA", "OH2BB"}},
               {"OH", {"OH2AA", "OH1BB", "OH2BB"}},  // after Backspace
               {"", {}}};
  // The steps share one screen on purpose: going from "O" to "OH" shrinks the list from five calls
  // to three, so rows 4 and 5 must be blanked. The empty prefix must list nothing, not every call.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    PartialCallCheck(t.console, log, s.typed);
    for (int r = 1; r <= 7; ++r) {
      std::string expected = r <= static_cast<int>(s.listed.size())
                                 ? Padded(s.listed[static_cast<size_t>(r - 1)])
                                 : Padded("");
      EXPECT_EQ(ListCell(3, r), expected);
    }
    EXPECT_EQ(AttrAt(t.console, 1, 19), 0x1F);
    EXPECT_EQ(AttrAt(t.console, 61, 25), 0x1F);
    EXPECT_EQ(CursorColumn(t.console), 16);
    EXPECT_EQ(CursorRow(t.console), 7);
    EXPECT_EQ(t.console.x1, kLogWindowX1);
    EXPECT_EQ(t.console.y1, kLogWindowY1);
    EXPECT_EQ(t.console.attr, 0x2F);
  }
}

TEST_F(PartialCheckTest, AtMost28CallsInFourColumnsOfSeven) {
  std::vector<std::string> calls;
  for (int i = 1; i <= 30; ++i) calls.push_back("OH" + std::to_string(i));
  MakeLog(30, 0, calls);
  PartialCallCheck(t.console, log, "O");
  int columns[] = {3, 17, 31, 45};
  for (int k = 0; k < 4; ++k)
    for (int r = 1; r <= 7; ++r)
      EXPECT_EQ(ListCell(columns[k], r), Padded("OH" + std::to_string(k * 7 + r)));
  // The fourth column ends at 45 + 13 = 58. A fifth would start at 59 with OH29, so these blanks
  // show that calls 29 and 30 are dropped.
  EXPECT_EQ(RowText(t.console, 19, 59, 61), "   ");
}

// With the entry line at slot 3, OH3C matches the prefix but is skipped, and OH4D moves up to row
// 3 without leaving a gap.
TEST_F(PartialCheckTest, TheLineBeingEditedIsNotListed) {
  MakeLog(5, 3, {"OH1A", "OH2B", "OH3C", "OH4D", "OH5E"});
  PartialCallCheck(t.console, log, "OH");
  EXPECT_EQ(ListCell(3, 1), Padded("OH1A"));
  EXPECT_EQ(ListCell(3, 2), Padded("OH2B"));
  EXPECT_EQ(ListCell(3, 3), Padded("OH4D"));
  EXPECT_EQ(ListCell(3, 4), Padded("OH5E"));
  EXPECT_EQ(ListCell(3, 5), Padded(""));
}

TEST_F(PartialCheckTest, DistrictCheckListsTheCallsByDistrict) {
  MakeLog(4, 0, {"OH1A", "OH2B", "OH3C", "OH4D"});
  log.Slot(1).district.assign("AB");
  log.Slot(2).district.assign("KB");
  log.Slot(3).district.assign("AC");
  log.Slot(4).district.assign("BA");
  // The prefix is matched against the district while the call is shown: "A" takes AB and AC, but
  // not BA, where the letter comes second.
  PartialDistrictCheck(t.console, log, "A");
  EXPECT_EQ(ListCell(3, 1), Padded("OH1A"));
  EXPECT_EQ(ListCell(3, 2), Padded("OH3C"));
  EXPECT_EQ(ListCell(3, 3), Padded(""));
  PartialDistrictCheck(t.console, log, "AC");
  EXPECT_EQ(ListCell(3, 1), Padded("OH3C"));
  EXPECT_EQ(ListCell(3, 2), Padded(""));
}

}  // namespace
}  // namespace kal::screens
