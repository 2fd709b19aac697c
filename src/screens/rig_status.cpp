/*
 * Turns a radio reading into a fixed line of 19 coloured cells and copies such lines to and from
 * the screen. Building is kept apart from drawing, so a caller can compare a line with what the
 * screen shows, or save it and put it back. Each builder fills the whole line with blanks first,
 * so drawing it leaves nothing of the previous status.
 */
#include "screens/rig_status.h"

#include <string>

#include "core/frequency_file.h"
#include "platform/common/concat.h"

namespace kal::screens {
namespace {

// Text running past the end of the line is cut off, not wrapped.
void Put(RigStatusLine& cells, std::size_t at, std::string_view text, console::TextAttribute attr) {
  for (std::size_t i = 0; i < text.size() && at + i < cells.size(); ++i) {
    cells[at + i] = {static_cast<uint8_t>(text[i]), attr};
  }
}

// What the port says of a radio that does not answer.
std::string_view NoAnswerText(platform::RadioFault fault) {
  // RadioFault::None leaves the switch and gets the general text, as the radio can be silent with
  // no known fault.
  switch (fault) {
    case platform::RadioFault::NoSuchPort:
      return " RIG: NO SUCH PORT";
    case platform::RadioFault::PortDenied:
      return " RIG: NO PERMISSION";
    case platform::RadioFault::UnknownHost:
      return " RIG: UNKNOWN HOST";
    case platform::RadioFault::None:
      break;
  }
  return " RIG: NO ANSWER   ";
}

bool SidebandMode(std::string_view mode) {
  return mode == "LSB" || mode == "USB";
}

}  // namespace

// kHz with one decimal, right-aligned in width.
std::string KhzText(int64_t hz, int decimals, std::size_t width) {
  // Rounds half up: 14074050 Hz gives 140741 tenths, "14074.1". Any positive `decimals` gives one
  // decimal, and the width is a minimum that never cuts.
  int64_t tenths = (hz + 50) / 100;
  std::string text = decimals > 0 ? std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)
                                  : std::to_string((hz + 500) / 1000);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

RigStatusLine RigStatusCells(const platform::RadioReading& reading) {
  RigStatusLine cells;
  cells.fill({' ', kRigStatusAttr});
  switch (reading.state) {
    case platform::RadioState::Connecting:
      Put(cells, 0, " RIG: CONNECTING", kRigStatusAttr);
      return cells;
    case platform::RadioState::NoAnswer:
      Put(cells, 0, NoAnswerText(reading.fault), kRigWarningAttr);
      return cells;
    case platform::RadioState::Answering:
      break;
  }
  if (core::BandOfFrequency(reading.frequencyHz) == 0) {
    // "  14074 OUT OF BAND": the band stays as it was.
    Put(cells, 0, KhzText(reading.frequencyHz, 0, 7) + " OUT OF BAND", kRigWarningAttr);
    return cells;
  }
  // One blank, seven cells of frequency and " kHz " fill cells 0-12, so the mode starts at 13 and
  // has the six cells left. A mode other than LSB or USB, or none (shown as "?"), gets the warning
  // colours.
  Put(cells, 0, platform::Concat(" ", KhzText(reading.frequencyHz, 1, 7), " kHz "), kRigStatusAttr);
  std::string mode = reading.mode.substr(0, 6);
  Put(cells, 13, mode.empty() ? "?" : mode, SidebandMode(mode) ? kRigStatusAttr : kRigWarningAttr);
  return cells;
}

RigStatusLine UnaskedPttCells(const platform::RadioReading& reading) {
  RigStatusLine cells;
  cells.fill({' ', kRigAlarmAttr});
  Put(cells, 0, " PTT ON", kRigAlarmAttr);
  // A frequency of zero or less is left out and the alarm stands alone.
  if (reading.frequencyHz > 0) Put(cells, 9, KhzText(reading.frequencyHz, 1, 7), kRigAlarmAttr);
  return cells;
}

RigStatusLine RigStatusShown(console::Console& c) {
  RigStatusLine cells;
  for (int i = 0; i < kRigStatusWidth; ++i) {
    cells[static_cast<std::size_t>(i)] = console::CellAt(c, kRigStatusColumn + i, kRigStatusRow);
  }
  return cells;
}

// Stores the cells directly, without moving the cursor or changing the text colour.
void DrawRigStatus(console::Console& c, const RigStatusLine& cells) {
  for (int i = 0; i < kRigStatusWidth; ++i) {
    console::CellAt(c, kRigStatusColumn + i, kRigStatusRow) = cells[static_cast<std::size_t>(i)];
  }
}

}  // namespace kal::screens
