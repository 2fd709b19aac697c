#pragma once
// One frame for the real terminal: the bytes that take the terminal from what it shows to the
// wanted cells and cursor, built in memory from the terminal's own control strings so that
// the whole update goes out in one write. What the terminal was left with (rendition, cursor,
// character set) is remembered, so that the next frame sends only what differs.
#include <array>
#include <cstdint>
#include <string>

#include "platform/terminal/terminal.h"

namespace kal::platform {

enum class ColourMode : uint8_t { Sixteen, Eight, None };

// How a cell looks on the terminal: colours (-1: the terminal's own) and attributes.
struct Look {
  int8_t foreground = -1;  // 0-15 in Sixteen colours, 0-7 in Eight
  int8_t background = -1;  // 0-7
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Look&) const = default;
};

// A character as the terminal gets it: its bytes, and whether they are meant in the
// alternate (line-drawing) character set.
struct Glyph {
  std::array<char, 4> bytes{};
  uint8_t size = 0;
  bool alternate = false;
};

// The terminal's control strings, read once from its description (padding taken out).
struct FrameCodes {
  ColourMode colours = ColourMode::None;
  std::array<Glyph, 256> glyphs{};           // by code page 437 byte
  std::array<std::string, 16> foreground{};  // by PC colour (Eight colours: 0-7 only)
  std::array<std::string, 8> background{};
  std::string reset;  // plain attributes; colours and character set may be reset too
  std::string bold, blink, reverse;
  std::string alternateOn, alternateOff;
  std::string clear;             // clears the screen and homes the cursor
  std::string eraseLine;         // clears from the cursor to the end of its line
  bool backColourErase = false;  // what is cleared takes the background colour set
  std::string hide, show, veryVisible;
  std::array<std::string, 5> style{};  // cursor style n (DECSCUSR); empty without styles
  // Moves the cursor to a 0-based row and column (the terminal's cursor address string).
  std::string (*moveTo)(const FrameCodes& codes, int row, int column) = nullptr;
  std::string cursorAddress;  // for moveTo
  // Writing the bottom right cell would scroll the screen (automatic margins without the
  // wrap delay, on a terminal of just 80x25): that cell is left out.
  bool lastCellScrolls = false;
};

// What the terminal shows now, as far as this program put it there.
struct FrameState {
  ScreenCells shown{};
  bool shownValid = false;  // false: the screen is cleared and drawn whole
  bool lookKnown = false;
  Look look;
  int cursor = -1;      // cell index of the terminal's cursor; -1 unknown
  int alternate = -1;   // alternate character set on (1), off (0), unknown (-1)
  int visibility = -1;  // 0 hidden, 1 normal, 2 very visible; -1 unknown
  int style = -1;       // the cursor style last sent; -1 none
};

// The look of a PC attribute byte in the mode, and whether its character is hidden (drawn in
// its own background colour: sent as a blank).
Look LookOf(ColourMode mode, uint8_t attr, bool& hidden);

// Appends to `out` what takes the terminal from `state` to the cells with the cursor at a
// 0-based cell index, in the visibility (0-2) and cursor style (-1: leave it) given; updates
// `state` to match.
void BuildFrame(const FrameCodes& codes, FrameState& state, const ScreenCells& cells, int cursor,
                int visibility, int style, std::string& out);

// Appends what brings the terminal's rendition and character set back to plain.
void BuildPlain(const FrameCodes& codes, FrameState& state, std::string& out);

}  // namespace kal::platform
