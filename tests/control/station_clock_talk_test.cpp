// The stations' clocks and talk lines on the headless terminal with a fake server: the status
// each station sends with its clock, the warning of a clock out of step with the others', the
// "TIME OK?" dialog taking their time, and the TALK line shown without touching the entry line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/station_fixture.h"
#include "control/station_net.h"
#include "core/contest_header.h"
#include "core/station_messages.h"

namespace kal::control {
namespace {

namespace key = platform::key;
using platform::LinkMessage;
using platform::LinkTopic;
using test::StationRun;

const std::string kBucket = "kalderon-YU1ABC";
constexpr int64_t kMinute = 60'000'000;

class StationClockTalkTest : public test::InTempDir {
 protected:
  platform::FakeStationServer server;

  // The other stations that speak have put their headers (a station without one is not
  // heard).
  StationClockTalkTest() {
    core::ParameterValues values;
    values.header.ownCall.assign("YU1ABC");
    values.header.ownDistrict.assign("BC");
    for (const char* station : {"2", "3", "4", "5"}) {
      server.PutDirect(kBucket, std::string(station) + ".header", core::ParameterFileText(values));
    }
  }

  // A status from another station whose clock is `ahead` of the run's program clock now.
  void StatusFrom(const std::string& station, StationRun& run, int64_t ahead) {
    const int64_t program = run.clock.UtcMicros() + run.app.clockState.programTime.offsetMicros;
    server.SendDirect(kBucket,
                      {LinkTopic::Status, station, core::StatusText((program + ahead) / 1000)});
  }
  std::vector<LinkMessage> SentBy(const std::string& station, LinkTopic topic) const {
    std::vector<LinkMessage> sent;
    for (const LinkMessage& m : server.Sent(kBucket)) {
      if (m.station == station && m.topic == topic) sent.push_back(m);
    }
    return sent;
  }
};

TEST(StationClockTest, TheMiddleOfEveryComputersClockHeardLatelyCounts) {
  struct Case {
    std::vector<int64_t> ahead;  // the others' clocks, heard at 0
    int64_t now;
    std::optional<int64_t> station, outOfStep;
  };
  const Case cases[] = {
      {{}, 0, {}, {}},
      // Two computers: each learns the other's clock.
      {{5 * kMinute}, 0, 5 * kMinute, -5 * kMinute},
      {{-5 * kMinute}, 0, -5 * kMinute, 5 * kMinute},
      {{kMinute}, 0, kMinute, {}},  // a minute exactly is in step
      {{-kMinute - 1}, 0, -kMinute - 1, kMinute + 1},
      // Three: the one that is off is told, the two in step are not.
      {{0, 10 * kMinute}, 0, 0, {}},
      {{10 * kMinute, 10 * kMinute + 20'000'000}, 0, 10 * kMinute, -10 * kMinute},
      // Four: of the two in the middle, the one further from this clock.
      {{0, 10 * kMinute, 20'000'000}, 0, 20'000'000, {}},
      {{0, 10 * kMinute, 10 * kMinute}, 0, 10 * kMinute, -10 * kMinute},
      {{5 * kMinute}, kClockHeardForMicros + 1, {}, {}},  // not heard lately
  };
  for (const Case& c : cases) {
    NetState net;
    for (std::size_t i = 0; i < c.ahead.size(); ++i) {
      net.clocks[std::to_string(i)] = {c.ahead[i], 0};
    }
    EXPECT_EQ(StationClockAhead(net, c.now, 0), c.station);
    EXPECT_EQ(ClockOutOfStep(net, c.now, 0), c.outOfStep);
    // The program's clock set to the station's: in step.
    if (c.station) {
      EXPECT_FALSE(ClockOutOfStep(net, c.now, *c.station).has_value());
    }
  }
}

TEST_F(StationClockTalkTest, AStationSendsItsClockAndIsToldWhenItIsOutOfStep) {
  StationRun run(server, "1");
  run.Open().Ticks();
  std::string inStep, outOfStep;
  run.Then([&] { StatusFrom("2", run, 20'000'000); }).Ticks().Ticks();
  run.Then([&] { inStep = run.StatusBottom(); });
  run.Then([&] { StatusFrom("2", run, 5 * kMinute + 10'000'000); }).Ticks().Ticks();
  run.Then([&] { outOfStep = run.StatusBottom(); });
  run.Ticks();
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(inStep, "OTH      0");
  EXPECT_EQ(outOfStep, "CLK  -5MIN");
  EXPECT_EQ(test::AttrAt(run.app, 60, kNetCountRow), screens::kNetWarningAttr);
  // The first status went out at once and with the program's clock.
  const std::vector<LinkMessage> sent = SentBy("1", LinkTopic::Status);
  ASSERT_FALSE(sent.empty());
  const auto clock = core::StatusClock(sent.front().text);
  ASSERT_TRUE(clock.has_value());
  EXPECT_GE(*clock * 1000, test::kTestUtcMicros);
  EXPECT_LE(*clock * 1000, run.clock.UtcMicros());
}

TEST_F(StationClockTalkTest, TheTimeDialogOffersTheOthersClockAndTheWarningGoes) {
  StationRun run(server, "1");
  run.Open().Ticks();
  run.Then([&] { StatusFrom("2", run, 5 * kMinute + 30'000'000); }).Ticks().Ticks();
  std::string dialogNet, dialogTime;
  run.Press(key::kAltT);
  run.Then([&] {
    dialogTime = test::RowText(run.app, 11, 46, 71);
    dialogNet = test::RowText(run.app, 13, 46, 71);
  });
  run.Type("\r\r").Ticks().Ticks();
  ASSERT_TRUE(run.Start());
  const int64_t expected = 5 * kMinute + 30'000'000;
  EXPECT_NEAR(static_cast<double>(run.app.clockState.programTime.offsetMicros),
              static_cast<double>(expected), 200'000.0);  // as heard on the next tick
  // 12:00 on the fake clock, the others' 12:05:30: offered in the field and shown below.
  EXPECT_EQ(dialogTime.substr(0, 12), " TIME : 1205");
  EXPECT_EQ(dialogNet.substr(0, 12), " NET  : 1205");
  EXPECT_EQ(run.StatusBottom(), "OTH      0");
  // The set clock went out at once.
  const std::vector<LinkMessage> sent = SentBy("1", LinkTopic::Status);
  ASSERT_GE(sent.size(), 2u);
  const int64_t lastClock = *core::StatusClock(sent.back().text) * 1000;
  EXPECT_GE(lastClock, test::kTestUtcMicros + expected);
}

TEST_F(StationClockTalkTest, TheStartUpTimeDialogKnowsTheStationsClock) {
  StationRun run(server, "1");
  // Another station's status, heard while this one starts.
  server.SendDirect(kBucket, {LinkTopic::Status, "2",
                              core::StatusText((test::kTestUtcMicros + 10 * kMinute) / 1000)});
  std::string offered, net;
  run.Type(test::kStationHeaderForm).Press(platform::kKeyEsc).Then([&] {
    offered = test::RowText(run.app, 11, 46, 57);
    net = test::RowText(run.app, 13, 46, 57);
  });
  run.Press(platform::kKeyEsc).Ticks();
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(offered, " TIME : 1210");
  EXPECT_EQ(net, " NET  : 1210");
  // This station's first status went out before the dialog, for the others to answer.
  EXPECT_FALSE(SentBy("1", LinkTopic::Status).empty());
}

TEST_F(StationClockTalkTest, TwoStationsWithClocksFiveMinutesApartAreBothTold) {
  StationRun two(server, "2");
  {
    StationRun one(server, "1");
    one.app.clockState.programTime.offsetMicros = 5 * kMinute;
    one.Open().Ticks().Ticks();
    ASSERT_TRUE(one.Start());
  }
  // The same station again, hearing what station 2 sends while it runs.
  StationRun one(server, "1");
  one.app.clockState.programTime.offsetMicros = 5 * kMinute;
  one.Reopen().Ticks().Ticks();
  two.Open().Ticks().Ticks();
  ASSERT_TRUE(two.Start());
  ASSERT_TRUE(one.Start());
  EXPECT_EQ(two.StatusBottom(), "CLK  -5MIN");
  EXPECT_EQ(one.StatusBottom(), "CLK  +5MIN");
}

TEST_F(StationClockTalkTest, TalkSendsTheLineAndShowsItOnceTheServerHasIt) {
  StationRun run(server, "1");
  run.Open().Ticks();
  std::string dialog, note;
  // Typed into the call field, then the dialog: a frequency outside the bands is refused
  // and its field stays open.
  run.Type("TALK\r").Type("OH2ABC MULT\r7300\r");
  run.Then([&] {
    dialog = test::RowText(run.app, 11, 10, 61);
    note = test::RowText(run.app, 13, 10, 61);
  });
  run.Type("\b\b\b\b7055\r").Ticks().Ticks();
  ASSERT_TRUE(run.Start());
  EXPECT_NE(dialog.find("║ TEXT : OH2ABC MULT     "), std::string::npos) << dialog;
  EXPECT_NE(note.find("Not a frequency of the bands (kHz)"), std::string::npos) << note;
  const std::vector<LinkMessage> sent = SentBy("1", LinkTopic::Talk);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "hz=7055000 text=OH2ABC MULT");
  EXPECT_EQ(test::RowText(run.app, 18, 1, 26), "╚═ 1: 7055 OH2ABC MULT ═══");
  EXPECT_EQ(run.app.log.Current().call.str(), "");  // the command word is gone
  EXPECT_TRUE(run.app.console.popupStack.empty());
}

TEST_F(StationClockTalkTest, ATalkLineHeardWhileACallIsTypedLeavesTheEntryLineAndCursor) {
  StationRun run(server, "1");
  run.Open().Ticks().Type("OH2");
  run.Then([&] {
    server.SendDirect(kBucket, {LinkTopic::Talk, "2", core::TalkText({3'650'500, "QSY PLS"})});
  });
  run.Ticks().Type("AB");
  std::string entryRow, talkRow;
  int cursorColumn = 0, cursorRow = 0;
  run.Ticks().Then([&] {
    talkRow = test::RowText(run.app, 18, 1, 22);
    entryRow = test::RowText(run.app, 7);
    cursorColumn = run.app.console.cursorX;
    cursorRow = run.app.console.cursorY;
  });
  run.Ticks();
  // Esc, then Alt-K with the call typed: the dialog left, the call still there.
  run.Press(platform::ExtendedKey(platform::scan::kAltK)).Press(platform::kKeyEsc).Ticks();
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(talkRow, "╚═ 2: 3650.5 QSY PLS ═");  // shown while the call was typed
  EXPECT_EQ(entryRow, test::RowText(run.app, 7));
  EXPECT_EQ(run.app.log.Current().call.str(), "OH2AB");
  EXPECT_EQ(cursorColumn, 20);  // after OH2AB, as typed
  EXPECT_EQ(cursorRow, 7);
  EXPECT_EQ(run.app.console.cursorX, 20);
  EXPECT_EQ(run.app.console.cursorY, 7);
  EXPECT_TRUE(SentBy("1", LinkTopic::Talk).empty());
}

TEST_F(StationClockTalkTest, ATalkLineHeardUnderAPopupShowsWhenItCloses) {
  StationRun run(server, "1");
  run.Open().Ticks();
  std::string underHelp;
  run.Press(key::kAltH).Then([&] {
    server.SendDirect(kBucket, {LinkTopic::Talk, "2", core::TalkText({0, "CQ ON 40 NOW"})});
  });
  run.Ticks().Then([&] { underHelp = test::RowText(run.app, 18, 1, 20); });
  run.Press(platform::kKeyEsc).Ticks();
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(underHelp.find("CQ ON 40"), std::string::npos);  // the help page covers it
  EXPECT_EQ(test::RowText(run.app, 18, 1, 20), "╚═ 2: CQ ON 40 NOW ═");
}

// The transmitter keyed under a talk line: TX and the repeat's pause show over it, tick after
// tick, and the talk line comes back whole when the message has ended.
TEST_F(StationClockTalkTest, TheKeyersStatusIsNeverCoveredByATalkLine) {
  StationRun run(server, "1");
  run.app.keyer.repeatSeconds = 5;
  run.Open().Ticks().Then([&] {
    server.SendDirect(kBucket,
                      {LinkTopic::Talk, "2",
                       core::TalkText({3'650'500, "S51A NEEDS YOU ON 40 FOR THE BC MULT"})});
  });
  std::string talkShown, keyed, stillKeyed;
  run.Ticks().Then([&] {
    talkShown = test::RowText(run.app, 18, 3, 60);
    run.app.keyer.message = 1;
    run.app.keyer.onAir = true;
  });
  run.Ticks().Then([&] { keyed = test::RowText(run.app, 18, 3, 60); });
  run.Ticks().Ticks().Then([&] {
    stillKeyed = test::RowText(run.app, 18, 3, 60);
    run.app.keyer.message = 0;
  });
  run.Ticks();
  ASSERT_TRUE(run.Start());
  ASSERT_NE(talkShown.find("NEEDS YOU"), std::string::npos) << talkShown;
  EXPECT_EQ(keyed.substr(0, 7), " TX CQ ") << keyed;
  EXPECT_EQ(keyed.substr(keyed.size() - 12), " REPEAT 5 S ") << keyed;
  EXPECT_EQ(stillKeyed, keyed);
  EXPECT_EQ(test::RowText(run.app, 18, 3, 60).substr(0, 40), talkShown.substr(0, 40));
}

TEST_F(StationClockTalkTest, WithoutTheNetworkTalkSaysWhatItNeeds) {
  StationRun run(server, "1");
  run.app.net.link = nullptr;  // started without --net
  run.Open().Type("OK1").Press(platform::ExtendedKey(platform::scan::kAltK)).Ticks();
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(test::RowText(run.app, 19, 14, 45), " TALK NEEDS --NET AND --STATION ");
  EXPECT_EQ(run.app.log.Current().call.str(), "OK1");
  EXPECT_TRUE(run.app.console.popupStack.empty());
}

}  // namespace
}  // namespace kal::control
