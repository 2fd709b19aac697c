#pragma once
// A screen on its own for the screen tests: the headless terminal, a fake clock and a started
// console, and readers of the console's cells as text and attributes.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "platform/common/clock.h"
#include "platform/headless/headless_terminal.h"
#include "platform/terminal/keys.h"

namespace kal::test {

// 2026-12-21 12:00:00 UTC, a Monday in the contest season.
inline constexpr int64_t kTestUtcMicros = 1'797'854'400'000'000;

// A console started on the headless terminal; the fake clock starts at kTestUtcMicros.
// A test adds the records its screen draws next to it.
struct TestScreen {
  platform::FakeClock clock{kTestUtcMicros};
  platform::HeadlessTerminal terminal{clock};
  console::Console console;
  TestScreen();
};

// One screen row (1-25) of the cell model as UTF-8 text, or a column range of it.
std::string RowText(const console::Console& c, int row);
std::string RowText(const console::Console& c, int row, int firstColumn, int lastColumn);
uint8_t AttrAt(const console::Console& c, int column, int row);
uint8_t CharAt(const console::Console& c, int column, int row);
// The whole screen, rows joined by '\n'.
std::string ScreenText(const console::Console& c);

}  // namespace kal::test
