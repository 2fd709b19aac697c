#include "control/clock_tick.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock_support.h"
#include "control/app.h"
#include "control/tick_steps.h"
#include "test_support.h"

namespace kal::control {

using namespace console;
namespace {

using test::AttrAt;
using test::PrepareClockScreen;
using test::RowText;
using test::TestApp;

// The clock's step of the tick, once.
void Tick(App& app) {
  ClockTick(app.console, app.clock, app.clockState, app.workedTime);
}

// The console's tick runs the clock's step alone.
void TickClockAlone(App& app) {
  SetTickHandler(app.console, [&app] { Tick(app); });
}

int SecondsOfText(const std::string& text) {
  return std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 +
         std::stoi(text.substr(6, 2));
}

TEST(ClockTick, WritesTheClockEverySixthTickAsCharactersOnly) {
  TestApp t;
  PrepareClockScreen(t.app);
  platform::ScreenCells before = t.app.console.cells;
  WindowState state = SaveWindowState(t.app.console);
  t.app.workedTime.ticks = 1000;
  for (int i = 0; i < 5; ++i) Tick(t.app);
  EXPECT_EQ(t.app.console.cells, before);
  EXPECT_EQ(t.app.workedTime.ticks, 1005);
  Tick(t.app);
  EXPECT_EQ(t.app.workedTime.ticks, 1006);
  EXPECT_EQ(RowText(t.app, 1, 71, 78), ClockText(t.app.clock, t.app.clockState));
  EXPECT_EQ(RowText(t.app, 1, 70, 70), "-");
  EXPECT_EQ(RowText(t.app, 1, 79, 79), "-");
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(AttrAt(t.app, col, 1), 0x3F) << col;
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(RowText(t.app, row), std::string(80, ' '));
  EXPECT_EQ(SaveWindowState(t.app.console), state);
  EXPECT_EQ(t.app.clockState.tickCounter, 0);
}

TEST(ClockTick, RunsWhileTheProgramWaitsAndCountsWorkedTime) {
  TestApp t;
  PrepareClockScreen(t.app);
  t.app.workedTime.ticks = 500;
  StartTick(t.app, MainScreenTick());
  t.terminal.Wait(10'000).Type("a").Wait(10'000).Type("b").Wait(10'000).Type("c");

  EXPECT_EQ(ReadRawKey(t.app.console), 'a');
  // 18.2 ticks a second: 182 in ten seconds.
  EXPECT_NEAR(t.app.workedTime.ticks, 500 + 182, 1);
  std::string shown = RowText(t.app, 1, 71, 78);
  EXPECT_LE(
      std::abs(SecondsOfText(shown) - SecondsOfText(ClockText(t.app.clock, t.app.clockState))), 1)
      << shown;
  EXPECT_EQ(shown.substr(0, 6), "12:00:");
  for (int col = 71; col <= 78; ++col) EXPECT_EQ(AttrAt(t.app, col, 1), 0x3F);
  EXPECT_EQ(CursorColumn(t.app.console), 5);
  EXPECT_EQ(CursorRow(t.app.console), 3);

  // With worked time off the clock still runs, but the count stands still.
  t.app.workedTime.running = false;
  int32_t frozen = t.app.workedTime.ticks;
  EXPECT_EQ(ReadRawKey(t.app.console), 'b');
  EXPECT_EQ(t.app.workedTime.ticks, frozen);
  EXPECT_EQ(RowText(t.app, 1, 71, 76), "12:00:");
  EXPECT_NE(RowText(t.app, 1, 71, 78), shown);

  // Stopped, it neither counts nor writes.
  t.app.workedTime.running = true;
  StopTick(t.app);
  std::string last = RowText(t.app, 1, 71, 78);
  EXPECT_EQ(ReadRawKey(t.app.console), 'c');
  EXPECT_EQ(t.app.workedTime.ticks, frozen);
  EXPECT_EQ(RowText(t.app, 1, 71, 78), last);
}

// A pop-up over the clock's cells hides the clock: the tick writes only the cells no pop-up
// covers, and the clock shows again once the pop-up has closed.
TEST(ClockTick, NothingShowsThroughAPopupOverTheClock) {
  struct Case {
    int x1, y1, x2, y2;
    int firstCovered, lastCovered;       // the clock columns under the pop-up
  } cases[] = {{1, 1, 80, 25, 71, 78},   // the help page
               {74, 1, 80, 3, 74, 78},   // part of the clock
               {18, 22, 45, 24, 0, 0}};  // the quit question: the clock runs on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x1);
    TestApp t;
    PrepareClockScreen(t.app);
    TickClockAlone(t.app);
    OpenPopup(t.app.console, k.x1, k.y1, k.x2, k.y2, " P ", 10, 11);
    const platform::ScreenCells covered = t.app.console.cells;
    Pause(t.app.console, 2000);
    for (int i = 0; i < 6; ++i) Tick(t.app);  // a refresh at this very moment
    for (int col = 71; col <= 78; ++col) {
      if (col >= k.firstCovered && col <= k.lastCovered) {
        EXPECT_EQ(CellAt(t.app.console, col, 1), covered[static_cast<size_t>(col - 1)]) << col;
      } else {
        EXPECT_EQ(RowText(t.app, 1, col, col),
                  ClockText(t.app.clock, t.app.clockState).substr(col - 71, 1))
            << col;
      }
    }
    ClosePopup(t.app.console);
    Pause(t.app.console, 1000);
    for (int i = 0; i < 6; ++i) Tick(t.app);
    EXPECT_EQ(RowText(t.app, 1, 71, 78), ClockText(t.app.clock, t.app.clockState));
  }
}

// Sleeping through the ticks that change nothing shows what waking for every tick shows,
// key by key, and counts the same worked time, while waking about once a second.
TEST(ClockTick, AnIdleWaitWakesForEachNewSecondAndShowsWhatEveryTickWouldShow) {
  TestApp sleeping, everyTick;
  for (TestApp* t : {&sleeping, &everyTick}) {
    PrepareClockScreen(t->app);
    TickClockAlone(t->app);
    t->terminal.Wait(10'000).Type("a").Wait(2'345).Type("b").Wait(777).Type("c").Wait(61'000);
    t->terminal.Type("d");
  }
  SetTickHandler(everyTick.app.console, [&everyTick] {
    Tick(everyTick.app);
    WakeAtTick(everyTick.app.console, CurrentTick(everyTick.app.console) + 1);
  });
  for (char key : std::string("abcd")) {
    SCOPED_TRACE(key);
    const int sleepingWakes = sleeping.terminal.Presents();
    const int everyTickWakes = everyTick.terminal.Presents();
    EXPECT_EQ(ReadRawKey(sleeping.app.console), key);
    EXPECT_EQ(ReadRawKey(everyTick.app.console), key);
    EXPECT_EQ(RowText(sleeping.app, 1), RowText(everyTick.app, 1));
    EXPECT_EQ(sleeping.app.workedTime.ticks, everyTick.app.workedTime.ticks);
    const double seconds = (everyTick.terminal.Presents() - everyTickWakes) / 18.2;
    EXPECT_LE(sleeping.terminal.Presents() - sleepingWakes, seconds + 3);
  }
  EXPECT_EQ(sleeping.app.workedTime.ticks, 1'349);  // 74.122 s of 18.2 ticks
}

// Under a pop-up that covers the clock nothing changes on the screen: the wait wakes
// seldom, and the clock is right again as soon as the pop-up has closed.
TEST(ClockTick, ACoveredClockWakesSeldom) {
  TestApp t;
  PrepareClockScreen(t.app);
  TickClockAlone(t.app);
  OpenPopup(t.app.console, 1, 1, 80, 25, " P ", 10, 11);
  t.terminal.Wait(30'000).Type("a").Wait(400).Type("b");
  EXPECT_EQ(ReadRawKey(t.app.console), 'a');
  EXPECT_LE(t.terminal.Presents(), 15);
  ClosePopup(t.app.console);
  EXPECT_EQ(ReadRawKey(t.app.console), 'b');
  EXPECT_EQ(RowText(t.app, 1, 71, 78), ClockText(t.app.clock, t.app.clockState));
}

// The main screen's tick takes over from what ran before (the start-up's tick); stopped, the
// tick runs nothing, neither the clock nor what ran before it.
TEST(ClockTick, TheMainScreensTickReplacesThePreviousHandlerAndStopsWhole) {
  TestApp t;
  int previousTicks = 0;
  SetTickHandler(t.app.console, [&previousTicks] { ++previousTicks; });
  t.terminal.Wait(1000).Type("a").Wait(1000).Type("b").Wait(1000).Type("c");
  ReadRawKey(t.app.console);
  EXPECT_NEAR(previousTicks, 18, 1);
  StartTick(t.app, MainScreenTick());
  int atInstall = previousTicks;
  int32_t worked = t.app.workedTime.ticks;
  ReadRawKey(t.app.console);
  EXPECT_EQ(previousTicks, atInstall);
  EXPECT_NEAR(t.app.workedTime.ticks, worked + 18, 1);
  StopTick(t.app);
  worked = t.app.workedTime.ticks;
  ReadRawKey(t.app.console);
  EXPECT_EQ(previousTicks, atInstall);
  EXPECT_EQ(t.app.workedTime.ticks, worked);
}

}  // namespace
}  // namespace kal::control
