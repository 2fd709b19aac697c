#pragma once
// The rig status line: the radio's frequency and mode, or why there is none.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "platform/radio/radio.h"

namespace kal::screens {

// Screen row 25, columns 62-80: the row below the help hint, which the screen leaves empty.
inline constexpr int kRigStatusColumn = 62, kRigStatusRow = 25, kRigStatusWidth = 19;
inline constexpr console::TextAttribute kRigStatusAttr = 0x3F;   // white on cyan
inline constexpr console::TextAttribute kRigWarningAttr = 0x4E;  // yellow on red

using RigStatusLine = std::array<platform::Cell, kRigStatusWidth>;

// The rig status line for a reading: its text and the attribute of each cell.
RigStatusLine RigStatusCells(const platform::RadioReading& reading);
// The radio reports PTT on that the program did not ask for: " PTT ON" and the frequency,
// white on red.
RigStatusLine UnaskedPttCells(const platform::RadioReading& reading);
inline constexpr console::TextAttribute kRigAlarmAttr = 0x4F;  // white on red
void DrawRigStatus(console::Console& c, const RigStatusLine& cells);
// What the screen shows where the rig status goes.
RigStatusLine RigStatusShown(console::Console& c);
// kHz with one decimal (or none), right-aligned in width.
std::string KhzText(int64_t hz, int decimals, std::size_t width);

}  // namespace kal::screens
