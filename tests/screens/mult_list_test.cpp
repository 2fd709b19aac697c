#include "screens/mult_list.h"

#include <gtest/gtest.h>

#include <array>

#include "console/console.h"
#include "scoring/score_tally.h"
#include "screen_support.h"

namespace kal::test {
namespace {

using screens::ShowWorkedDistricts;

class MultList : public ::testing::Test {
 protected:
  // The entry cycle waits with the log window current, white on green.
  void SetUp() override {
    console::SetWindow(t.console, 2, 7, 60, 17);
    console::SetTextColour(t.console, console::kWhite);
    console::SetBackground(t.console, console::kGreen);
    console::ClearWindow(t.console);
  }

  TestScreen t;
  scoring::WorkedDistricts worked;
};

TEST_F(MultList, WorkedDistrictsList) {
  // Column 61 belongs to the check area but not to the list.
  console::SetWindow(t.console, 1, 1, 80, 25);
  console::MoveCursor(t.console, 61, 19);
  console::WriteText(t.console, "X");
  worked.list[2][1][0].assign("AD");
  worked.list[2][1][1].assign("KB");
  for (int i = 0; i < 25; ++i) worked.list[3][2][i].assign(std::string{'A', char('A' + i)});

  ShowWorkedDistricts(t.console, worked, 2, 1);
  EXPECT_EQ(RowText(t.console, 19, 1, 61), "AD KB  <2>" + std::string(50, ' ') + "X");
  EXPECT_EQ(AttrAt(t.console, 1, 19), 0x1F);
  EXPECT_EQ(AttrAt(t.console, 60, 25), 0x1F);
  // The log window is current again, white on green.
  const console::Console& w = t.console;
  EXPECT_EQ((std::array{w.x1, w.y1, w.x2, w.y2}), (std::array<uint8_t, 4>{2, 7, 60, 17}));
  EXPECT_EQ(w.attr, 0x2F);

  ShowWorkedDistricts(t.console, worked, 1, 2);
  EXPECT_EQ(RowText(t.console, 19, 1, 10), " <0>      ");

  ShowWorkedDistricts(t.console, worked, 3, 2);
  EXPECT_EQ(RowText(t.console, 19, 1, 6), "AA AB ");
  EXPECT_EQ(RowText(t.console, 19, 58, 60), "AT ");
  EXPECT_EQ(RowText(t.console, 20, 1, 22), "AU AV AW AX AY  <25>  ");
}

}  // namespace
}  // namespace kal::test
