#pragma once
// Shared by the clock tests: the fake clock's time units, and a screen to watch the clock on.
#include <cstdint>

#include "console/console.h"
#include "control/app.h"

namespace kal::test {

inline constexpr int64_t kSecond = 1'000'000;
// 2026-12-21 00:00 UTC.
inline constexpr int64_t kTestMidnight = 1'797'811'200 * kSecond;

// A row-1 clock bar with its own attribute, and a log-window state to keep an eye on.
inline void PrepareClockScreen(App& app) {
  using namespace console;
  for (int col = 1; col <= 80; ++col) CellAt(app.console, col, 1) = Cell{'-', 0x3F};
  SetWindow(app.console, 2, 7, 60, 17);
  SetBackground(app.console, kGreen);
  SetTextColour(app.console, kWhite);
  MoveCursor(app.console, 5, 3);
}

}  // namespace kal::test
