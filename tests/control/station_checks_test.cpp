// The checks and totals over the whole station: a duplicate is one whichever station logged
// it, the earlier-contacts list names the station, the partial call check lists the others'
// calls, and the statistics count every station's contacts.
#include <gtest/gtest.h>

#include <string>

#include "control/station_fixture.h"
#include "screens/main_screen.h"

namespace kal::control {
namespace {

namespace key = platform::key;
using test::RowText;
using test::StationRun;

constexpr int kCheckRow = 19;
constexpr uint8_t kListedAttr = 0x1F, kDuplicateAttr = 0x1C;  // white, light red on blue

class StationChecksTest : public test::InTempDir {
 protected:
  platform::FakeStationServer server;
  // Station 1 logs DL1ABC on 80 m in period 1, district AD.
  void StationOneLogs() {
    StationRun one(server, "1");
    one.Open().Ticks().Contact("DL1ABC", "1", "AD").Ticks();
    ASSERT_TRUE(one.Start());
  }
};

TEST_F(StationChecksTest, ACallAnotherStationLoggedIsADuplicateAndTheListSaysWhichStation) {
  StationOneLogs();
  StationRun two(server, "2");
  two.Open().Ticks().Type("DL1ABC/P\r");
  ASSERT_TRUE(two.Start());
  EXPECT_TRUE(two.app.view.lastDupe);
  EXPECT_EQ(two.app.log.Current().points, 0);
  EXPECT_EQ(RowText(two.app, kCheckRow, 1, 49),
            "1   1 21-12-26  1200 DL1ABC 59 59 001 AD 80 2 (1)");
  EXPECT_EQ(test::AttrAt(two.app, 2, kCheckRow), kDuplicateAttr);

  // On the other band it is no duplicate; the other station's contact is listed in white.
  StationRun other(server, "3");
  other.Open().Ticks().Press(key::kAltF2).Type("DL1ABC\r");
  ASSERT_TRUE(other.Start());
  EXPECT_FALSE(other.app.view.lastDupe);
  EXPECT_EQ(other.app.log.Current().points, 2);
  EXPECT_EQ(RowText(other.app, kCheckRow, 1, 6), "1   1 ");
  EXPECT_EQ(test::AttrAt(other.app, 2, kCheckRow), kListedAttr);
}

TEST_F(StationChecksTest, ASavedContactIsComparedOnlyWithTheContactsBeforeItInTheStationsOrder) {
  {
    StationRun two(server, "2");
    two.Open().Contact("DL1ABC", "1", "AD").Ticks();
    ASSERT_TRUE(two.Start());
  }
  StationOneLogs();  // the same minute: entered after station 2's, so scored a duplicate
  // Of one minute, station 1 comes first in the station's order: every computer counts
  // station 1's contact and not station 2's, and station 2, completing its contact again,
  // finds it a duplicate and is told so.
  StationRun two(server, "2");
  two.Reopen().Ticks().Press(key::kUp).Type("\r\r\r\r\r").Ticks();
  ASSERT_TRUE(two.Start());
  EXPECT_EQ(two.app.log.Slot(1).points, 0);
  control::CountWholeStation(two.app);
  // The whole station counts station 1's, first in the order, though it was stored without
  // points at its entry, and not station 2's.
  EXPECT_EQ(two.app.net.stationTally.periodPoints[1], 2);
}

TEST_F(StationChecksTest, ThePartialCallCheckListsTheOtherStationsCallsOnce) {
  {
    StationRun one(server, "1");
    one.Open().Contact("DL1ABC", "1", "AD").Press(key::kAltF2).Contact("DL1ABC", "2", "AD");
    one.Contact("DL2XX", "3", "KB").Ticks();
    ASSERT_TRUE(one.Start());
  }
  StationRun two(server, "2");
  two.Open().Ticks().Contact("DK0AA", "4", "AD").Type("D");
  ASSERT_TRUE(two.Start());
  EXPECT_EQ(RowText(two.app, kCheckRow, 3, 8), "DK0AA ");
  EXPECT_EQ(RowText(two.app, kCheckRow + 1, 3, 8), "DL1ABC");
  EXPECT_EQ(RowText(two.app, kCheckRow + 2, 3, 8), "DL2XX ");
  EXPECT_EQ(RowText(two.app, kCheckRow + 3, 3, 8), "      ");
}

TEST_F(StationChecksTest, TheStatisticsAreTheWholeStations) {
  StationOneLogs();
  StationRun two(server, "2");
  // AD on 80 m in period 1 is station 1's multiplier already; KB is a new one.
  two.Open().Ticks().Contact("OK1XYZ", "5", "AD").Contact("S51AA", "6", "KB").Ticks();
  two.Type("MULT\r");
  ASSERT_TRUE(two.Start());
  EXPECT_EQ(RowText(two.app, 11, 63, 78), "SUM   3    6   2");
  EXPECT_EQ(RowText(two.app, 13, 63, 78), "SCORE         12");
  EXPECT_EQ(RowText(two.app, 7, 63, 78), " 1    3    6   2");
  // The MULT list shows the station's districts of the band and period.
  EXPECT_EQ(RowText(two.app, kCheckRow, 1, 10), "AD KB  <2>");
  // The station's own log keeps its own count.
  EXPECT_EQ(scoring::TotalQsos(two.app.tally), 2);
}

}  // namespace
}  // namespace kal::control
