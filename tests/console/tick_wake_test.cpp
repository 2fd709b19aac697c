// The waits sleep through ticks that have nothing to show: they wake for the tick the
// handler asks for, for news another thread posts, and for keys, and every tick due still
// runs, in order, before a key is handed out.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "platform/headless/headless_terminal.h"

namespace kal::console {
namespace {

constexpr int64_t kTickMicros = 3'600'000'000 / 65535;  // 54.93 ms, rounded down

// The headless terminal, counting the waits that sleep (a timeout above 0) and posting
// news at the wait given.
class WakeCounter final : public platform::Terminal {
 public:
  explicit WakeCounter(platform::HeadlessTerminal& inner) : inner_(inner) {}
  void Present(const platform::ScreenCells& cells, int column, int row,
               platform::CursorStyle style) override {
    inner_.Present(cells, column, row, style);
  }
  std::optional<platform::KeyCode> ReadKey(int timeoutMs) override {
    if (timeoutMs > 0) {
      timeouts.push_back(timeoutMs);
      if (static_cast<int>(timeouts.size()) == postAtWait) inner_.PostWake();
    }
    return inner_.ReadKey(timeoutMs);
  }
  void Beep() override {}
  void Sleep(platform::Clock& clock, int64_t micros) override {
    ++sleeps;
    inner_.Sleep(clock, micros);
  }
  void PostWake() override { inner_.PostWake(); }
  bool TakeWake() override { return inner_.TakeWake(); }

  std::vector<int> timeouts;
  int sleeps = 0;
  int postAtWait = 0;

 private:
  platform::HeadlessTerminal& inner_;
};

struct WakeRun {
  platform::FakeClock clock;
  platform::HeadlessTerminal script{clock};
  WakeCounter terminal{script};
  Console c;
  WakeRun() { StartConsole(c, terminal, clock); }
};

TEST(TickWake, WithoutARequestEveryTickWakesOnceAndNotJustBeforeIt) {
  WakeRun run;
  std::vector<int64_t> ranAt;
  SetTickHandler(run.c, [&] { ranAt.push_back(run.clock.MonotonicMicros()); });
  run.script.Wait(1000).Type("k");
  EXPECT_EQ(ReadRawKey(run.c), 'k');
  ASSERT_EQ(ranAt.size(), 18u);
  // One wait per tick: each ends once its tick is due, within a millisecond of it.
  EXPECT_EQ(run.terminal.timeouts.size(), 19u);
  for (size_t i = 0; i < ranAt.size(); ++i) {
    const int64_t due = static_cast<int64_t>(i + 1) * 3'600'000'000 / 65535;
    EXPECT_GE(ranAt[i], due) << i;
    EXPECT_LT(ranAt[i], due + 1000) << i;
  }
}

TEST(TickWake, ASleepToTheTickAskedForStillRunsEveryTickBeforeTheKey) {
  WakeRun run;
  int ticks = 0;
  std::vector<uint64_t> wokenFor;
  SetTickHandler(run.c, [&] {
    ++ticks;
    // Something to show once every 18 ticks, as the clock's seconds.
    uint64_t now = CurrentTick(run.c);
    if (now % 18 == 0) wokenFor.push_back(now);
    WakeAtTick(run.c, (now / 18 + 1) * 18);
  });
  run.script.Wait(10'000).Type("k").Wait(500).Type("j");
  EXPECT_EQ(ReadRawKey(run.c), 'k');
  EXPECT_NEAR(ticks, 182, 1);
  // About once a second instead of 18 times.
  EXPECT_LE(run.terminal.timeouts.size(), 12u);
  EXPECT_EQ(wokenFor.size(), 10u);
  // After a key the next tick runs as it comes, whatever was asked for before.
  const size_t before = run.terminal.timeouts.size();
  EXPECT_EQ(ReadRawKey(run.c), 'j');
  ASSERT_GT(run.terminal.timeouts.size(), before);
  EXPECT_LE(run.terminal.timeouts[before], kTickMicros / 1000 + 1);
  EXPECT_NEAR(ticks, 191, 1);
}

TEST(TickWake, NewsFromAnotherThreadIsTakenByTheNextTick) {
  WakeRun run;
  std::vector<int64_t> ranAt;
  SetTickHandler(run.c, [&] {
    ranAt.push_back(run.clock.MonotonicMicros());
    WakeAtTick(run.c, CurrentTick(run.c) + 1000);  // nothing due for almost a minute
  });
  run.terminal.postAtWait = 2;
  run.script.Wait(5000).Type("k");
  EXPECT_EQ(ReadRawKey(run.c), 'k');
  // The first tick after the start, then the long sleep; the news posted as it begins ends
  // it, and the tick after runs as it comes.
  ASSERT_GE(ranAt.size(), 2u);
  EXPECT_LT(ranAt[1], 3 * kTickMicros + 1000);
  // The ticks not run on time ran before the key, all of them.
  EXPECT_EQ(ranAt.size(), 91u);
  EXPECT_EQ(ranAt.back(), 5'000'000);
}

TEST(TickWake, AKeyPostedByATickDueBeforeTheTypedKeyComesFirst) {
  WakeRun run;
  SetTickHandler(run.c, [&] {
    if (CurrentTick(run.c) == 5) PostTickKey(run.c, platform::ExtendedKey(0x70));
    WakeAtTick(run.c, CurrentTick(run.c) + 1000);
  });
  run.script.Wait(1000).Type("k");
  EXPECT_EQ(ReadKeyCode(run.c), platform::ExtendedKey(0x70));
  EXPECT_TRUE(KeyWaiting(run.c));
  EXPECT_EQ(ReadKeyCode(run.c), 'k');
}

TEST(TickWake, APauseSleepsToItsEndOrTheTickAskedForWhicheverComesFirst) {
  WakeRun run;
  int ticks = 0;
  int frames = 0;
  SetTickHandler(run.c, [&] {
    ++ticks;
    WakeAtTick(run.c, CurrentTick(run.c) + 9);  // about twice a second
  });
  run.script.Wait(2000).Type("k");
  for (; !KeyWaiting(run.c); ++frames) Pause(run.c, 140);
  EXPECT_EQ(run.clock.MonotonicMicros(), 15 * 140'000);
  EXPECT_EQ(frames, 15);
  EXPECT_EQ(ticks, 38);
  // A sleep per frame and one for each tick asked for, not one for each of the 38 ticks.
  EXPECT_LE(run.terminal.sleeps, 15 + 5);
}

// The idle work runs in the key waits and the pauses, each time after the screen was shown:
// a key's answer, and what the ticks drew, are on the terminal before it.
TEST(TickWake, IdleWorkRunsOnlyOnceTheScreenIsShown) {
  WakeRun run;
  int idleRuns = 0;
  int unshown = 0;
  SetTickHandler(run.c, [&] {
    CellAt(run.c, 1, 25) = {static_cast<uint8_t>('0' + CurrentTick(run.c) % 10), 0x07};
  });
  run.c.idleHandler = [&] {
    ++idleRuns;
    if (run.script.Shown() != run.c.cells) ++unshown;
  };
  run.script.Wait(500).Type("ab").Wait(300).Type("c");
  for (char expected : {'a', 'b', 'c'}) {
    ASSERT_EQ(ReadRawKey(run.c), expected);
    CellAt(run.c, 1, 1) = {static_cast<uint8_t>(expected), 0x07};
  }
  Pause(run.c, 200);
  EXPECT_EQ(unshown, 0);
  EXPECT_GE(idleRuns, 4);
  EXPECT_EQ(run.script.Shown()[0].ch, 'c');
}

}  // namespace
}  // namespace kal::console
