/*
 * Checks the list of worked districts drawn below the log. ShowWorkedDistricts picks one list by
 * its last two arguments, writes the districts with their count behind them, and then selects the
 * log window again.
 */
#include "screens/mult_list.h"

#include <array>

#include "console/console.h"
#include "scoring/scoring_fixture.h"

namespace kal::test {
namespace {

using screens::ShowWorkedDistricts;

class MultList : public ScoringTest {};

TEST_F(MultList, WorkedDistrictsList) {
  // Column 61 belongs to the check area but not to the list.
  console::SetWindow(app.console, 1, 1, 80, 25);
  console::MoveCursor(app.console, 61, 19);
  console::WriteText(app.console, "X");
  app.worked.list[2][1][0].assign("AD");
  app.worked.list[2][1][1].assign("KB");
  // Makes 25 districts, AA to AY. The test stores no count, so the number shown has to come from
  // the list itself.
  for (int i = 0; i < 25; ++i) app.worked.list[3][2][i].assign(std::string{'A', char('A' + i)});

  ShowWorkedDistricts(app.console, app.worked, 2, 1);
  EXPECT_EQ(RowText(app, 19, 1, 61), "AD KB  <2>" + std::string(50, ' ') + "X");
  EXPECT_EQ(AttrAt(app, 1, 19), 0x1F);
  EXPECT_EQ(AttrAt(app, 60, 25), 0x1F);
  // The log window is current again, white on green.
  const console::Console& w = app.console;
  EXPECT_EQ((std::array{w.x1, w.y1, w.x2, w.y2}), (std::array<uint8_t, 4>{2, 7, 60, 17}));
  EXPECT_EQ(w.attr, 0x2F);

  // An empty list shows a count of 0, and the districts of the call before must be gone.
  ShowWorkedDistricts(app.console, app.worked, 1, 2);
  EXPECT_EQ(RowText(app, 19, 1, 10), " <0>      ");

  ShowWorkedDistricts(app.console, app.worked, 3, 2);
  EXPECT_EQ(RowText(app, 19, 1, 6), "AA AB ");
  // Each district takes three cells, so 60 columns hold 20 of them: AT is the last on the first
  // row and AU starts the second.
  EXPECT_EQ(RowText(app, 19, 58, 60), "AT ");
  EXPECT_EQ(RowText(app, 20, 1, 22), "AU AV AW AX AY  <25>  ");
}

}  // namespace
}  // namespace kal::test
