// The whole station's log over several computers: each contact known by its own identity, so
// that a spare and a returning computer keep theirs; one order that decides dupes alike on
// every computer; and nothing from the bucket taken that is not sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/log_outputs.h"
#include "control/station_fixture.h"
#include "core/contest_header.h"
#include "core/station_contacts.h"

namespace kal::control {
namespace {

using test::StationRun;

const std::string kBucket = "kalderon-YU1ABC";

std::string InDirectory(StationRun& run, const std::function<void()>& action) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(run.home);
  action();
  std::filesystem::current_path(before);
  return {};
}

std::string CabrilloOf(StationRun& run) {
  InDirectory(run, [&] { ExportCabrillo(run.app); });
  return run.File("TEST.CBR");
}

// The calls of the whole station's log as a computer counts it, in the station's order.
std::vector<std::string> StationCalls(StationRun& run) {
  CountWholeStation(run.app);
  std::vector<std::string> calls;
  for (const scoring::StationEntry& entry : run.app.net.count.order) {
    calls.push_back(entry.record->call.str() + (entry.dupe ? "*" : ""));
  }
  return calls;
}

class StationLogTest : public test::InTempDir {
 protected:
  platform::FakeStationServer server;
};

TEST_F(StationLogTest, TwoComputersLoggingOneCallAtOnceCountItOnceAndWriteTheSameCabrillo) {
  {
    StationRun one(server, "1");
    one.Open().Contact("S59WW", "1", "AD").Ticks();
    ASSERT_TRUE(one.Start());
  }
  // Station 2 logs the same call in the same minute before it has heard of station 1's.
  server.SetUp(false);
  auto two = std::make_unique<StationRun>(server, "2");
  two->Open().Contact("S59WW", "5", "AD").Ticks();
  two->Then([&] { server.SetUp(true); }).Ticks().Ticks();
  ASSERT_TRUE(two->Start());
  EXPECT_EQ(two->app.log.Slot(1).points, 2);  // stored as entered
  const std::string notice = test::RowText(two->app, 19, 1, 80);
  EXPECT_NE(notice.find(" QSO 1 S59WW NOW A DUPE "), std::string::npos) << notice;
  EXPECT_EQ(StationCalls(*two), (std::vector<std::string>{"S59WW", "S59WW*"}));
  EXPECT_EQ(two->app.net.stationTally.periodPoints[1], 2);

  {
    StationRun one(server, "1");
    one.Reopen().Ticks();
    ASSERT_TRUE(one.Start());
    EXPECT_EQ(StationCalls(one), StationCalls(*two));
    EXPECT_EQ(one.app.net.stationTally, two->app.net.stationTally);
    const std::string cabrillo = CabrilloOf(one);
    EXPECT_NE(cabrillo.find("CLAIMED-SCORE: 2\r\n"), std::string::npos);
    EXPECT_EQ(cabrillo, CabrilloOf(*two));
  }
  two.reset();

  // CHECKLOG on station 2 names the contact its order makes a dupe.
  StationRun checking(server, "2");
  checking.Reopen().Ticks().Type("CHECKLOG\r").Press(platform::kKeyEsc);
  ASSERT_TRUE(checking.Start());
  EXPECT_NE(checking.File("TEST.CHK").find("dupe of station 1's contact 1 (80 m, period 1)"),
            std::string::npos)
      << checking.File("TEST.CHK");
}

TEST_F(StationLogTest, ASpareAndTheComputerThatComesBackKeepEveryContactOnce) {
  {
    StationRun original(server, "2", "original");
    original.Open().Contact("S51AA", "1", "AD").Contact("S51BB", "2", "AD").Ticks();
    ASSERT_TRUE(original.Start());
  }
  {
    // The original is gone; a spare in an empty directory takes the station over and logs.
    StationRun spare(server, "2", "spare");
    spare.Reopen().Contact("S52SA", "3", "AD").Ticks();
    ASSERT_TRUE(spare.Start());
    ASSERT_EQ(spare.app.log.nextIndex, 4);
  }
  {
    // The original comes back in its own directory and logs its third contact.
    StationRun back(server, "2", "original");
    back.Reopen().Contact("S53XX", "4", "AD").Ticks();
    ASSERT_TRUE(back.Start());
    EXPECT_EQ(back.app.log.Slot(3).call.str(), "S53XX");
  }
  StationRun one(server, "1");
  one.Open().Ticks();
  ASSERT_TRUE(one.Start());
  std::vector<std::string> calls = StationCalls(one);
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"S51AA", "S51BB", "S52SA", "S53XX"}));
  const std::string cabrillo = CabrilloOf(one);
  for (const char* call : {"S51AA", "S51BB", "S52SA", "S53XX"}) {
    EXPECT_NE(cabrillo.find(call), std::string::npos) << call;
  }
}

TEST_F(StationLogTest, NothingUnsoundFromTheBucketIsCountedShownOrExported) {
  core::QsoRecord record;
  record.number.assign("   1");
  record.date.assign("261221");
  record.time.assign("1200");
  record.call.assign("S57FAKE");
  record.band.assign("80");
  record.district.assign("KB");
  record.points = 2;
  record.period = 1;
  core::QsoRecord escape = record;
  escape.call.assign("\x1b[2J\x1b[31mPWND");
  server.PutDirect(kBucket, "3.0000000c.1", std::string(60, '\x5A'));
  server.PutDirect(kBucket, "3.0000000c.2", std::string(60, '\xFF'));
  server.PutDirect(kBucket, "3.0000000c.3", core::ContactValue(escape, 0));
  server.PutDirect(kBucket, "3.header", std::string("\x01\x02garbage"));
  server.PutDirect(kBucket, "\x1b[2J", "junk");
  // A sound contact of a station that has put no header yet.
  server.PutDirect(kBucket, "4.0000000d.1", core::ContactValue(record, 0));

  std::string screen;
  {
    StationRun one(server, "1");
    one.Open().Ticks().Then([&] { screen = test::ScreenText(one.app); });
    one.Type("CHECKLOG\r").Press(platform::kKeyEsc);
    ASSERT_TRUE(one.Start());
    EXPECT_TRUE(one.app.net.others.contacts.empty());
    EXPECT_EQ(one.StatusBottom(), "OTH      0");
    EXPECT_EQ(screen.find("PWND"), std::string::npos);
    EXPECT_EQ(one.app.net.faults.size(), 5u);
    const std::string cabrillo = CabrilloOf(one);
    EXPECT_EQ(cabrillo.find("S57FAKE"), std::string::npos);
    EXPECT_EQ(cabrillo.find("CATEGORY-TRANSMITTER"), std::string::npos);
    EXPECT_NE(one.File("TEST.CHK").find("NET: 3.header ignored"), std::string::npos);
    server.PutDirect(kBucket, "4.header", one.File("TEST.PAR"));
  }

  // Once station 4 puts a sound header its contact counts.
  StationRun again(server, "1");
  again.Reopen().Ticks();
  ASSERT_TRUE(again.Start());
  ASSERT_EQ(again.app.net.others.contacts.size(), 1u);
  EXPECT_EQ(again.app.net.others.contacts.begin()->second.record.call.str(), "S57FAKE");
}

TEST_F(StationLogTest, AComputerAloneInItsContestsBucketIsToldTheContestCallMayBeMistyped) {
  {
    StationRun one(server, "1");
    one.Open().Ticks();
    ASSERT_TRUE(one.Start());
  }
  // Station 2's NAME.PAR has another contest call: a bucket of its own, no other station in it.
  StationRun two(server, "2");
  test::WriteFileBytes(two.home / "TEST.PAR",
                       "YU1ABD\r\nBC\r\nJOHN\r\nADDR\r\n\r\nB\r\n0\r\nFALSE\r\nTRUE\r\n");
  two.Reopen().Ticks();
  ASSERT_TRUE(two.Start());
  EXPECT_NE(test::RowText(two.app, 19, 1, 80).find(" NET: NO OTHER COMPUTER OF YU1ABD "),
            std::string::npos)
      << test::RowText(two.app, 19, 1, 80);
  // Station 3 of the right contest call hears of station 1 and is told nothing.
  StationRun three(server, "3");
  three.Open().Ticks();
  ASSERT_TRUE(three.Start());
  EXPECT_EQ(test::RowText(three.app, 19, 1, 80).find("NO OTHER COMPUTER"), std::string::npos);
}

TEST_F(StationLogTest, ANewComputerInAnEmptyDirectoryTakesTheStationsHeader) {
  {
    StationRun one(server, "1");
    one.Open().Ticks().Ticks();
    ASSERT_TRUE(one.Start());
  }
  // Station 2 is new to the server: no header form, station 1's header with no worked time.
  StationRun two(server, "2");
  two.Reopen().Ticks();
  ASSERT_TRUE(two.Start());
  const core::ParameterValues taken = core::ParseParameterFile(two.File("TEST.PAR"));
  EXPECT_EQ(taken.header.ownCall.str(), "YU1ABC");
  EXPECT_EQ(taken.header.ownDistrict.str(), "BC");
  EXPECT_EQ(two.StatusTop(), "STN 2   UP");
  EXPECT_FALSE(std::filesystem::exists(two.home / "TEST.LOG"));
}

}  // namespace
}  // namespace kal::control
