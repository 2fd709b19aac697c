#include "screens/screen_saver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "control/app.h"
#include "control/clock_tick.h"
#include "control/tick_steps.h"
#include "platform/headless/headless_terminal.h"
#include "test_support.h"

namespace kal::screens {

using namespace console;
namespace {

using platform::KeyCode;
using platform::ScreenCells;

constexpr int64_t kMs = 1000;
const std::string kBannerStart = "KALDERON TEST ver 3.3\xE1  op.";

// Keys that arrive at given moments of the fake clock, so that a program polling KeyWaiting
// sees a key only once that much time has passed; every screen shown goes to a watcher.
class TimedKeyTerminal final : public platform::Terminal {
 public:
  explicit TimedKeyTerminal(platform::FakeClock& clock) : clock_(clock) {}
  void KeyAt(int64_t monotonicMicros, KeyCode key) { keys_.push_back({monotonicMicros, key}); }
  std::function<void(const ScreenCells&)> onPresent;

  void Present(const ScreenCells& cells, int, int, platform::CursorStyle) override {
    if (onPresent) onPresent(cells);
  }
  std::optional<KeyCode> ReadKey(int timeoutMs) override {
    if (keys_.empty()) {
      if (timeoutMs > 0 || ++idlePolls_ > 1'000'000) throw platform::ScriptExhausted();
      return std::nullopt;
    }
    int64_t wait = std::min<int64_t>(timeoutMs * kMs, keys_.front().at - clock_.MonotonicMicros());
    if (wait > 0) clock_.Advance(wait);
    if (keys_.front().at > clock_.MonotonicMicros()) return std::nullopt;
    KeyCode key = keys_.front().key;
    keys_.pop_front();
    return key;
  }
  void Beep() override {}

 private:
  struct TimedKey {
    int64_t at;
    KeyCode key;
  };
  platform::FakeClock& clock_;
  std::deque<TimedKey> keys_;
  int idlePolls_ = 0;
};

struct SaverRun {
  platform::FakeClock clock{test::kTestUtcMicros};
  TimedKeyTerminal terminal{clock};
  App app{terminal, clock};
  SaverRun() {
    StartConsole(app.console, terminal, clock);
    app.random.seed(7);
  }
};

// A busy screen: every cell a different character and attribute.
void FillScreen(App& app) {
  for (int i = 0; i < 2000; ++i) {
    app.console.cells[static_cast<size_t>(i)] =
        Cell{static_cast<uint8_t>(33 + i % 90), static_cast<uint8_t>(1 + i % 254)};
  }
}

// One screen shown during the saver, reduced to where the banner was.
struct Frame {
  int64_t at;
  int bannerCell;
  uint8_t colour;
};

// Checks that only the banner shows (every other attribute 0) and returns where it is.
Frame ReadFrame(const ScreenCells& cells, const std::string& banner, int64_t at) {
  std::vector<int> visible;
  for (int i = 0; i < 2000; ++i) {
    if (cells[static_cast<size_t>(i)].attr != 0) visible.push_back(i);
  }
  Frame frame{at, -1, 0};
  const int length = static_cast<int>(banner.size());
  EXPECT_EQ(static_cast<int>(visible.size()), length);
  if (visible.empty() || static_cast<int>(visible.size()) != length) return frame;
  frame.bannerCell = visible.front() - 1;
  frame.colour = cells[static_cast<size_t>(visible.front())].attr;
  EXPECT_GE(frame.colour, 1);
  EXPECT_LE(frame.colour, 14);
  EXPECT_EQ(visible.back() - visible.front(), length - 1) << "banner not in one piece";
  EXPECT_EQ(visible.front() / 80, visible.back() / 80) << "banner wraps at " << frame.bannerCell;
  for (int k = 0; k < length; ++k) {
    const Cell& cell = cells[static_cast<size_t>(visible.front() + k)];
    EXPECT_EQ(cell.attr, frame.colour);
    EXPECT_EQ(cell.ch, static_cast<uint8_t>(banner[static_cast<size_t>(k)]))
        << "cell " << visible.front() + k;
  }
  return frame;
}

int SecondsOfText(const std::string& text) {
  return std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 +
         std::stoi(text.substr(6, 2));
}

class ScreenSaverTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenSaverTest, BannerFallsAndTheScreenComesBack) {
  SaverRun run;
  App& app = run.app;
  const std::string banner = kBannerStart + GetParam();
  const int length = static_cast<int>(banner.size());
  FillScreen(app);
  control::StartTick(app, control::MainScreenTick());
  SetWindow(app.console, 2, 7, 60, 17);
  SetBackground(app.console, kGreen);
  SetTextColour(app.console, kWhite);
  MoveCursor(app.console, 4, 5);
  const ScreenCells before = app.console.cells;
  app.workedTime.ticks = 777;

  std::vector<Frame> frames;
  int framesOverTheClock = 0;
  // Every character on screen is the one from before the saver or the last one a banner put
  // there: nothing else, the clock's tick included, writes while the saver runs.
  ScreenCells written = before;
  run.terminal.onPresent = [&](const ScreenCells& cells) {
    Frame frame = ReadFrame(cells, banner, run.clock.MonotonicMicros());
    if (frames.empty() || frames.back().bannerCell != frame.bannerCell) frames.push_back(frame);
    if (frame.bannerCell < 0) return;
    for (int k = 1; k <= length; ++k) {
      written[static_cast<size_t>(frame.bannerCell + k)].ch =
          cells[static_cast<size_t>(frame.bannerCell + k)].ch;
    }
    if (frame.bannerCell + length >= 70 && frame.bannerCell < 77) ++framesOverTheClock;
    for (int i = 0; i < 2000; ++i) {
      ASSERT_EQ(cells[static_cast<size_t>(i)].ch, written[static_cast<size_t>(i)].ch)
          << "cell " << i;
    }
  };
  run.terminal.KeyAt(300'000 * kMs, 'x');
  RunScreenSaver(app.console, app.random, app.workedTime.running, banner);
  run.terminal.onPresent = nullptr;
  if (HasFailure()) return;

  // Each drop starts in the top row within columns that keep it in one row, then falls a row
  // per frame; each frame stays up for 2500 div bannerCell + 140 ms.
  ASSERT_GT(frames.size(), 100u);
  std::set<int> starts, colours;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    bool newDrop = i == 0 || frames[i - 1].bannerCell + 80 > 2000;
    if (newDrop) {
      EXPECT_GE(f.bannerCell, 1);
      EXPECT_LE(f.bannerCell, 79 - length);
      starts.insert(f.bannerCell);
      colours.insert(f.colour);
    } else {
      EXPECT_EQ(f.bannerCell, frames[i - 1].bannerCell + 80);
      EXPECT_EQ(f.colour, frames[i - 1].colour);
    }
    if (i > 0) {
      int previous = frames[i - 1].bannerCell;
      EXPECT_EQ(f.at - frames[i - 1].at, (2500 / previous + 140) * kMs) << previous;
    }
  }
  EXPECT_GT(starts.size(), 3u);
  EXPECT_GT(colours.size(), 3u);

  // Some drops started over the clock's cells (the seeded sequence makes sure of it).
  EXPECT_GT(framesOverTheClock, 0);

  // The screen is back cell for cell; the clock shows the time again at its next update.
  EXPECT_EQ(app.console.cells, before);
  EXPECT_EQ(SaveWindowState(app.console).attr, app.console.normalAttr);
  EXPECT_EQ(SaveWindowState(app.console).x1, 2);

  // Worked time stood still while the saver showed, and runs again afterwards.
  EXPECT_EQ(app.workedTime.ticks, 777);
  EXPECT_TRUE(app.workedTime.running);
  // The waking key is still there for the editor.
  EXPECT_TRUE(KeyWaiting(app.console));
  EXPECT_EQ(ReadRawKey(app.console), 'x');
  Pause(app.console, 1000);
  EXPECT_NEAR(app.workedTime.ticks, 777 + 18, 1);
  std::string clock = test::RowText(app, 1, 71, 78);
  EXPECT_LE(
      std::abs(SecondsOfText(clock) - static_cast<int>(run.clock.UtcMicros() / 1'000'000 % 86400)),
      1)
      << clock;
}

// Own calls of no characters, 14 characters (banner of 41) and the longest, 35 (banner of 62).
INSTANTIATE_TEST_SUITE_P(OwnCalls, ScreenSaverTest,
                         ::testing::Values("", "YU1ABCDEFGHIJK",
                                           "YU1ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));

TEST(ScreenSaver, KeyAlreadyWaitingShowsOneFrame) {
  SaverRun run;
  App& app = run.app;
  FillScreen(app);
  const ScreenCells before = app.console.cells;
  const std::string banner = kBannerStart + "4N1A";
  std::set<int> positions;
  run.terminal.onPresent = [&](const ScreenCells& cells) {
    positions.insert(ReadFrame(cells, banner, 0).bannerCell);
  };
  run.terminal.KeyAt(0, 'q');
  int64_t start = run.clock.MonotonicMicros();
  RunScreenSaver(app.console, app.random, app.workedTime.running, banner);
  run.terminal.onPresent = nullptr;

  ASSERT_EQ(positions.size(), 1u);
  int bannerCell = *positions.begin();
  EXPECT_EQ(run.clock.MonotonicMicros() - start, (2500 / bannerCell + 140) * kMs);
  EXPECT_EQ(app.console.cells, before);
  EXPECT_EQ(ReadRawKey(app.console), 'q');
}

TEST(ScreenSaver, AnExtendedKeyEndsItWhole) {
  SaverRun run;
  FillScreen(run.app);
  const ScreenCells before = run.app.console.cells;
  run.terminal.KeyAt(10'000 * kMs, platform::key::kUp);
  RunScreenSaver(run.app.console, run.app.random, run.app.workedTime.running, kBannerStart);
  EXPECT_EQ(run.app.console.cells, before);
  EXPECT_EQ(ReadKeyCode(run.app.console), platform::key::kUp);
  EXPECT_FALSE(KeyWaiting(run.app.console));
}

}  // namespace
}  // namespace kal::screens
