#pragma once
// What the voice keyer shows: its status in the bottom line of the log frame (the message on
// the air, or the CQ repeat's countdown), and the window shown while a message is recorded.
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/voice_keyer.h"

namespace kal::screens {

// The status takes screen columns 3-24 of row 18, the bottom line of the log frame.
inline constexpr int kKeyerStatusColumn = 3, kKeyerStatusRow = 18, kKeyerStatusWidth = 22;

// The CQ repeat's pause takes the right end of the same line, screen columns 45-60.
inline constexpr int kCqPauseColumn = 45, kCqPauseWidth = 16;

// " TX CQ ", " PLAY EXCH " (a check, the radio not keyed), " CQ IN 5 " or empty when idle.
std::string KeyerStatusText(const core::VoiceKeyer& k, int secondsToCq);
// Writes the status into the cells without touching the window, cursor or colours, so the
// periodic tick may draw it; an empty text puts the frame line back.
void DrawKeyerStatus(console::Console& c, std::string_view text);
// Whether the status's cells show the text as DrawKeyerStatus drew it (another line drawn
// over the frame's bottom edge, the talk line, may have covered it).
bool KeyerStatusShows(const console::Console& c, std::string_view text);
// " REPEAT 5 S ", " REPEAT OFF " once the operator switched it off, or empty (never set).
std::string CqPauseText(int repeatSeconds, bool changedByOperator);
// Writes the pause right-aligned in its cells as DrawKeyerStatus does; empty: the frame line.
void DrawCqPause(console::Console& c, std::string_view text);

// Whether the pause's cells show the text as DrawCqPause drew it.
bool CqPauseShows(const console::Console& c, std::string_view text);

// The " RECORDING " pop-up for a message; the elapsed time is updated while it is open.
void OpenRecordingWindow(console::Console& c, int message);
void ShowRecordingTime(console::Console& c, int seconds);
void CloseRecordingWindow(console::Console& c);

}  // namespace kal::screens
