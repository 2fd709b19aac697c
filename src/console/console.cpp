// The console's cells, windows and text output.
#include "console/console.h"

#include <algorithm>

#include "console/cell_access.h"
#include "platform/terminal/keys.h"

namespace kal::console {
namespace {

// Screen columns and rows count from 1, cells from 0, row by row: column 1 of row 1 is cell 0,
// column 80 of row 25 is cell 1999. The range is not checked here.
size_t CellIndex(int column, int row) {
  return static_cast<size_t>((row - 1) * 80 + (column - 1));
}

// x and y count from 1 within the window, unlike cursorX and cursorY, which are screen positions.
bool InsideWindow(const Console& c, int x, int y) {
  return x >= 1 && y >= 1 && x <= WindowWidth(c) && y <= WindowHeight(c);
}

// Text output always lands inside the window: a cursor left outside it (after a frame was
// drawn) starts again at the window's top-left cell.
void KeepCursorInWindow(Console& c) {
  if (c.cursorX < c.x1 || c.cursorX > c.x2 || c.cursorY < c.y1 || c.cursorY > c.y2) {
    c.cursorX = c.x1;
    c.cursorY = c.y1;
  }
}

// Copies from the top down, so each row is read before it is overwritten. The top row is lost and
// the bottom one is blanked in the current attribute; a window of one row is just blanked.
void ScrollWindowUp(Console& c) {
  for (int row = c.y1; row < c.y2; ++row) {
    for (int col = c.x1; col <= c.x2; ++col)
      c.cells[CellIndex(col, row)] = c.cells[CellIndex(col, row + 1)];
  }
  for (int col = c.x1; col <= c.x2; ++col) c.cells[CellIndex(col, c.y2)] = Cell{' ', c.attr};
}

// Moves down without touching the column; on the last row the contents move instead of the cursor.
void LineFeed(Console& c) {
  if (c.cursorY < c.y2) {
    ++c.cursorY;
  } else {
    ScrollWindowUp(c);
  }
}

}  // namespace

// Leaves the cursor and the current attribute alone. In a window starting at column 10, x = 1 is
// screen column 10.
void cells::PutCell(Console& c, int x, int y, uint8_t ch, TextAttribute attr) {
  if (!InsideWindow(c, x, y)) return;
  c.cells[CellIndex(c.x1 + x - 1, c.y1 + y - 1)] = Cell{ch, attr};
}

// Bounds that are reversed or off the 80 by 25 screen leave the old window in place; valid ones
// also send the cursor to the top-left cell.
void SetWindow(Console& c, int x1, int y1, int x2, int y2) {
  if (x1 > x2 || y1 > y2 || x1 < 1 || y1 < 1 || x2 > 80 || y2 > 25) return;
  c.x1 = static_cast<uint8_t>(x1), c.y1 = static_cast<uint8_t>(y1);
  c.x2 = static_cast<uint8_t>(x2), c.y2 = static_cast<uint8_t>(y2);
  c.cursorX = x1, c.cursorY = y1;
}

void ClearWindow(Console& c) {
  for (int row = c.y1; row <= c.y2; ++row) {
    for (int col = c.x1; col <= c.x2; ++col) c.cells[CellIndex(col, row)] = Cell{' ', c.attr};
  }
  c.cursorX = c.x1, c.cursorY = c.y1;
}

// A position outside the window is ignored, not clamped.
void MoveCursor(Console& c, int x, int y) {
  if (!InsideWindow(c, x, y)) return;
  c.cursorX = c.x1 + x - 1;
  c.cursorY = c.y1 + y - 1;
}

// Can be zero, negative or past the width while the cursor is outside the window.
int CursorColumn(const Console& c) {
  return c.cursorX - c.x1 + 1;
}
int CursorRow(const Console& c) {
  return c.cursorY - c.y1 + 1;
}
int WindowWidth(const Console& c) {
  return c.x2 - c.x1 + 1;
}
int WindowHeight(const Console& c) {
  return c.y2 - c.y1 + 1;
}

// Replaces the foreground and blink bits and keeps the background. Colours from 16 up mean
// blinking: with attribute 0x17, colour 30 gives 0x10 | 0x80 | 0x0E = 0x9E.
void SetTextColour(Console& c, int colour) {
  uint8_t blink = colour >= 16 ? 0x80 : 0;
  c.attr = static_cast<TextAttribute>((c.attr & 0x70) | blink | (colour & 0x0F));
}

// Keeps blink and foreground; only the low three bits of the colour count. With attribute 0x9E,
// colour 4 gives 0xCE.
void SetBackground(Console& c, int colour) {
  c.attr = static_cast<TextAttribute>((c.attr & 0x8F) | ((colour & 0x07) << 4));
}

void RestoreNormalAttribute(Console& c) {
  c.attr = c.normalAttr;
}

void WriteChar(Console& c, uint8_t ch) {
  KeepCursorInWindow(c);
  switch (ch) {
    case '\r':
      c.cursorX = c.x1;
      return;
    case '\n':
      LineFeed(c);
      return;
    case '\b':
      if (c.cursorX > c.x1) --c.cursorX;
      return;
    case '\a':
      c.terminal->Beep();
      return;
    default:
      break;
  }
  c.cells[CellIndex(c.cursorX, c.cursorY)] = Cell{ch, c.attr};
  // The wrap happens as soon as the last column is filled, so writing the window's bottom-right
  // cell scrolls it at once.
  if (++c.cursorX > c.x2) {
    c.cursorX = c.x1;
    LineFeed(c);
  }
}

void WriteText(Console& c, std::string_view text) {
  for (char ch : text) WriteChar(c, static_cast<uint8_t>(ch));
}

// Pads on the left, so the text is right-aligned: "42" in width 5 gets three spaces. Longer text
// is written whole.
void WriteText(Console& c, std::string_view text, int width) {
  for (int i = static_cast<int>(text.size()); i < width; ++i) WriteChar(c, ' ');
  WriteText(c, text);
}

void WriteNumber(Console& c, long long value, int width) {
  WriteText(c, std::to_string(value), width);
}

// Both are needed, since '\n' alone keeps the column.
void WriteLineEnd(Console& c) {
  WriteChar(c, '\r');
  WriteChar(c, '\n');
}

void SetCursorShape(Console& c, CursorShape shape) {
  c.cursorShape = shape;
}
void HideCursor(Console& c) {
  SetCursorShape(c, kHiddenCursor);
}
void ShowInsertCursor(Console& c) {
  SetCursorShape(c, kInsertCursor);
}
void ShowOverwriteCursor(Console& c) {
  SetCursorShape(c, kOverwriteCursor);
}
void ShowNormalCursor(Console& c) {
  SetCursorShape(c, kNormalCursor);
}

Cell ReadCellAtCursor(const Console& c) {
  return c.cells[CellIndex(c.cursorX, c.cursorY)];
}

// Unlike WriteChar, this neither advances the cursor nor brings it back into the window, and
// control codes are stored as ordinary cells.
void WriteCellAtCursor(Console& c, uint8_t ch, TextAttribute attr) {
  c.cells[CellIndex(c.cursorX, c.cursorY)] = Cell{ch, attr};
}

Cell& CellAt(Console& c, int column, int row) {
  return c.cells[CellIndex(column, row)];
}

WindowState SaveWindowState(const Console& c) {
  WindowState s;
  s.x1 = c.x1, s.y1 = c.y1, s.x2 = c.x2, s.y2 = c.y2;
  // The position is saved relative to the window. Clamping keeps one outside it from wrapping in
  // the 8-bit field: -3 becomes 0, which MoveCursor later refuses.
  s.column = static_cast<uint8_t>(std::clamp(CursorColumn(c), 0, 255));
  s.row = static_cast<uint8_t>(std::clamp(CursorRow(c), 0, 255));
  s.attr = c.attr;
  return s;
}

// The window must come first: SetWindow resets the cursor, and MoveCursor counts from the new
// window. A saved position outside the window leaves the cursor at the top-left cell.
void RestoreWindowState(Console& c, const WindowState& s) {
  SetWindow(c, s.x1, s.y1, s.x2, s.y2);
  MoveCursor(c, s.column, s.row);
  c.attr = s.attr;
}

std::vector<Cell> CopyWindowFromScreen(const Console& c) {
  std::vector<Cell> buffer;
  buffer.reserve(static_cast<size_t>(WindowWidth(c) * WindowHeight(c)));
  for (int row = c.y1; row <= c.y2; ++row) {
    for (int col = c.x1; col <= c.x2; ++col) buffer.push_back(c.cells[CellIndex(col, row)]);
  }
  return buffer;
}

// The buffer carries no dimensions, so the window should have the size it had when copied; another
// width would shift the rows. A short buffer leaves the remaining cells as they are.
void CopyWindowToScreen(Console& c, const std::vector<Cell>& buffer) {
  size_t i = 0;
  for (int row = c.y1; row <= c.y2; ++row) {
    for (int col = c.x1; col <= c.x2 && i < buffer.size(); ++col)
      c.cells[CellIndex(col, row)] = buffer[i++];
  }
}

std::vector<Cell> CopyRowFromScreen(const Console& c, int row, int x1, int x2) {
  std::vector<Cell> cells;
  for (int col = x1; col <= x2; ++col) cells.push_back(c.cells[CellIndex(col, row)]);
  return cells;
}

// Row and column are screen positions, not window ones; cells past the right edge of the screen
// are left out.
void CopyRowToScreen(Console& c, int row, int x1, const std::vector<Cell>& cells) {
  int col = x1;
  for (const Cell& cell : cells) {
    if (col > platform::kScreenColumns) break;
    c.cells[CellIndex(col++, row)] = cell;
  }
}

// Two bytes per cell, character then attribute, row by row: 80 x 25 x 2 = 4000. Row 1, column 2 is
// at bytes 2 and 3.
std::array<uint8_t, 4000> ReadScreenMemory(const Console& c) {
  std::array<uint8_t, 4000> bytes{};
  for (size_t i = 0; i < c.cells.size(); ++i) {
    bytes[2 * i] = c.cells[i].ch;
    bytes[2 * i + 1] = c.cells[i].attr;
  }
  return bytes;
}

void WriteScreenMemory(Console& c, const std::array<uint8_t, 4000>& bytes) {
  for (size_t i = 0; i < c.cells.size(); ++i) c.cells[i] = Cell{bytes[2 * i], bytes[2 * i + 1]};
}

// The result stops at 255 characters; further ones are discarded.
std::string RemoveChar(std::string_view s, char ch) {
  std::string out;
  for (char x : s) {
    if (x != ch && out.size() < 255) out += x;
  }
  return out;
}

// Changes only a to z; other bytes, accented letters included, stay as they are.
std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& x : out) {
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
  }
  return out;
}

}  // namespace kal::console
