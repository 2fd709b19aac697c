// The run's tick: the steps it holds for the parts of the run, in their fixed order, and what
// starting and stopping it does.
#include "control/tick_steps.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control/app.h"
#include "platform/headless/fake_radio.h"
#include "platform/headless/fake_station_link.h"
#include "test_support.h"

namespace kal::control {
namespace {

using test::TestApp;

// Counts what the program offered to the sponsor's server.
class CountingResults final : public platform::ResultsLink {
 public:
  int offers = 0;
  void Offer(const std::string&, std::string) override { ++offers; }
  bool WaitAllOut(int) override { return true; }
};

struct Parts {
  platform::FakeRadio radio;
  platform::FakeStationServer server;
  platform::FakeStationLink link{server, "A", "test station A"};
  CountingResults results;
};

std::vector<std::string_view> RunningSteps(const App& app) {
  std::vector<std::string_view> names;
  for (const TickStep* step : app.tick.running) names.push_back(step->name);
  return names;
}

TEST(TickSteps, ARunTicksTheStepsOfItsPartsInOneFixedOrder) {
  const std::span<const TickStep> startup = StartupTick(), main = MainScreenTick();
  struct Case {
    std::span<const TickStep> list;
    bool radio, link, results;
    std::vector<std::string_view> steps;
  } cases[] = {
      {main, false, false, false, {"clock", "keyer", "statistics"}},
      {main, true, false, false, {"clock", "radio", "keyer", "statistics"}},
      {main, false, true, false, {"clock", "station link", "keyer", "statistics"}},
      {main, false, false, true, {"clock", "results", "keyer", "statistics"}},
      {main,
       true,
       true,
       true,
       {"clock", "radio", "station link", "results", "keyer", "statistics"}},
      {startup, false, true, true, {}},
      {startup, true, true, true, {"radio alarm"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.list.data() == main.data() ? "main " : "start-up ")
                                    << k.radio << k.link << k.results);
    TestApp t;
    Parts parts;
    if (k.radio) t.app.rig.radio = &parts.radio;
    if (k.link) t.app.net.link = &parts.link;
    if (k.results) t.app.results.link = &parts.results;
    StartTick(t.app, k.list);
    EXPECT_EQ(RunningSteps(t.app), k.steps);
    StopTick(t.app);
    EXPECT_TRUE(RunningSteps(t.app).empty());
    EXPECT_FALSE(t.app.console.tickHandler);
  }
}

// Starting the tick sets up each step before its first tick: the radio wakes the wait when
// its reading changes, the claimed score goes out at the first tick and then only when due.
TEST(TickSteps, StartingSetsUpEachStepBeforeItsFirstTick) {
  TestApp t;
  Parts parts;
  t.app.rig.radio = &parts.radio;
  t.app.results.link = &parts.results;
  StartTick(t.app, MainScreenTick());
  EXPECT_TRUE(t.app.rig.tellsChanges);
  EXPECT_FALSE(t.terminal.TakeWake());
  parts.radio.Answer(7'050'000, "USB");
  EXPECT_TRUE(t.terminal.TakeWake());

  EXPECT_EQ(parts.results.offers, 0);
  t.app.console.tickHandler();
  EXPECT_EQ(parts.results.offers, 1);
  t.app.console.tickHandler();
  EXPECT_EQ(parts.results.offers, 1);
}

}  // namespace
}  // namespace kal::control
