#include "screens/voice_keyer_screen.h"

#include <algorithm>
#include <cstdio>

namespace kal::screens {
namespace {

constexpr uint8_t kFrameLine = 205;                      // "═"
constexpr console::TextAttribute kOnAirAttr = 0x4F;      // white on red: the radio is keyed
constexpr console::TextAttribute kCheckAttr = 0x1F;      // white on blue: heard here only
constexpr console::TextAttribute kCountdownAttr = 0x0E;  // yellow on black

constexpr int kRecordX1 = 20, kRecordY1 = 10, kRecordX2 = 60, kRecordY2 = 14;
constexpr console::TextAttribute kRecordTitleAttr = 14, kRecordFrameAttr = 12;
constexpr int kTimeColumn = 14, kTimeRow = 2;

// The leading blank is part of the match. A text with another opening gets the countdown colours.
console::TextAttribute StatusAttr(std::string_view text) {
  if (text.starts_with(" TX")) return kOnAirAttr;
  if (text.starts_with(" PLAY")) return kCheckAttr;
  return kCountdownAttr;
}

// 5 seconds give "0:05" and 75 give "1:15"; minutes aren't turned into hours.
std::string MinutesSeconds(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

}  // namespace

std::string KeyerStatusText(const core::VoiceKeyer& k, int secondsToCq) {
  if (k.message >= 1 && k.message <= core::kMessageCount) {
    std::string name(core::kMessageNames[static_cast<size_t>(k.message - 1)]);
    return (k.onAir ? " TX " : " PLAY ") + name + " ";
  }
  if (k.message == core::kContactMessage) return " PLAY QSO ";
  if (secondsToCq > 0) return " CQ IN " + std::to_string(secondsToCq) + " ";
  return {};
}

void DrawKeyerStatus(console::Console& c, std::string_view text) {
  // The frame's own colour, from the corner cell that the status never covers.
  console::TextAttribute frameAttr =
      console::CellAt(c, kKeyerStatusColumn - 1, kKeyerStatusRow).attr;
  console::TextAttribute attr = StatusAttr(text);
  for (int i = 0; i < kKeyerStatusWidth; ++i) {
    console::Cell& cell = console::CellAt(c, kKeyerStatusColumn + i, kKeyerStatusRow);
    auto at = static_cast<size_t>(i);
    // The full width is written each time, so a shorter text wipes the rest of a longer one with
    // frame line; a text over 22 characters is cut.
    cell = at < text.size() ? console::Cell{static_cast<uint8_t>(text[at]), attr}
                            : console::Cell{kFrameLine, frameAttr};
  }
}

namespace {

bool RowShows(const console::Console& c, int column, std::string_view text,
              console::TextAttribute attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto at = static_cast<size_t>((kKeyerStatusRow - 1) * platform::kScreenColumns + column -
                                        1 + static_cast<int>(i));
    if (c.cells[at].ch != static_cast<uint8_t>(text[i]) || c.cells[at].attr != attr) return false;
  }
  return true;
}

}  // namespace

bool KeyerStatusShows(const console::Console& c, std::string_view text) {
  return RowShows(c, kKeyerStatusColumn, text, StatusAttr(text));
}

bool CqPauseShows(const console::Console& c, std::string_view text) {
  text = text.substr(0, std::min<size_t>(text.size(), kCqPauseWidth));
  return RowShows(c, kCqPauseColumn + kCqPauseWidth - static_cast<int>(text.size()), text,
                  kCountdownAttr);
}

std::string CqPauseText(int repeatSeconds, bool changedByOperator) {
  if (repeatSeconds > 0) return " REPEAT " + std::to_string(repeatSeconds) + " S ";
  return changedByOperator ? " REPEAT OFF " : "";
}

void DrawCqPause(console::Console& c, std::string_view text) {
  // Taken from column 2, which neither the status nor the pause covers; the pause's own cells may
  // still hold the yellow of an earlier text.
  console::TextAttribute frameAttr =
      console::CellAt(c, kKeyerStatusColumn - 1, kKeyerStatusRow).attr;
  // Without this cut a longer text would make the subtraction below wrap around.
  text = text.substr(0, std::min<size_t>(text.size(), kCqPauseWidth));
  // " REPEAT 5 S " has 12 characters, so it starts at 4 and fills columns 49-60.
  const size_t start = kCqPauseWidth - text.size();
  for (size_t i = 0; i < static_cast<size_t>(kCqPauseWidth); ++i) {
    console::Cell& cell = console::CellAt(c, kCqPauseColumn + static_cast<int>(i), kKeyerStatusRow);
    cell = i >= start ? console::Cell{static_cast<uint8_t>(text[i - start]), kCountdownAttr}
                      : console::Cell{kFrameLine, frameAttr};
  }
}

void OpenRecordingWindow(console::Console& c, int message) {
  console::SetBackground(c, console::kRed);
  console::OpenPopup(c, kRecordX1, kRecordY1, kRecordX2, kRecordY2, " RECORDING ", kRecordTitleAttr,
                     kRecordFrameAttr);
  console::SetTextColour(c, console::kWhite);
  console::ClearWindow(c);
  console::MoveCursor(c, 3, 1);
  // The clamp keeps the file table lookup in range; the number shown is the one passed in.
  int index = std::clamp(message, 1, core::kMessageCount) - 1;
  console::WriteText(c, "Message " + std::to_string(message) + ": " +
                            std::string(core::kMessageFiles[static_cast<size_t>(index)]));
  console::MoveCursor(c, 3, kTimeRow);
  console::WriteText(c, "Recording");
  console::MoveCursor(c, 3, 3);
  console::SetTextColour(c, console::kYellow);
  console::WriteText(c, "Speak now; any key stops");
  // Shows "0:00" at once instead of leaving the place blank until the first update.
  ShowRecordingTime(c, 0);
}

// Column and row count within the recording window, so it must still be the current window. The
// colour is set on each call because the hint was written in yellow.
void ShowRecordingTime(console::Console& c, int seconds) {
  console::SetTextColour(c, console::kWhite);
  console::MoveCursor(c, kTimeColumn, kTimeRow);
  console::WriteText(c, MinutesSeconds(seconds) + " ");
}

void CloseRecordingWindow(console::Console& c) {
  console::ClosePopup(c);
}

}  // namespace kal::screens
