// The console's frames, pop-up stack and choice prompt.
#include <algorithm>

#include "console/cell_access.h"
#include "console/console.h"
#include "platform/terminal/keys.h"

namespace kal::console {
namespace {

using cells::PutCell;

constexpr size_t kMaxTitle = 63;

// Centres the title on the window's top row, cut so that both corners stay visible. In a window 20
// wide, a title of 5 starts at (20 - 5) / 2 + 1 = 8 and fills columns 8 to 12.
void PutTitle(Console& c, std::string_view title, TextAttribute attr) {
  int width = WindowWidth(c);
  std::string_view shown = title.substr(0, std::min(title.size(), kMaxTitle));
  if (static_cast<int>(shown.size()) > width - 2)
    shown = shown.substr(0, static_cast<size_t>(std::max(width - 2, 0)));
  int start = (width - static_cast<int>(shown.size())) / 2 + 1;
  for (size_t i = 0; i < shown.size(); ++i) {
    PutCell(c, start + static_cast<int>(i), 1, static_cast<uint8_t>(shown[i]), attr);
  }
}

// The row counts from 0 at y1, and column x2 itself is not covered. Drawing the same bar twice
// restores the cells, since InvertCell uses exclusive or.
void DrawBar(Console& c, int x1, int y1, int x2, int row, uint8_t mask) {
  HighlightRun(c, x1, y1 + row, x2 - x1, mask);
}

}  // namespace

void DrawFrame(Console& c, std::string_view title, const FrameSet& frame, TextAttribute titleAttr,
               TextAttribute frameAttr) {
  int w = WindowWidth(c);
  int h = WindowHeight(c);
  PutCell(c, 1, 1, frame[0], frameAttr);
  for (int x = 2; x < w; ++x) PutCell(c, x, 1, frame[1], frameAttr);
  PutCell(c, w, 1, frame[2], frameAttr);
  // Follows the top edge because it overwrites part of it.
  PutTitle(c, title, titleAttr);
  for (int y = 2; y < h; ++y) {
    PutCell(c, 1, y, frame[3], frameAttr);
    PutCell(c, w, y, frame[4], frameAttr);
  }
  PutCell(c, 1, h, frame[5], frameAttr);
  for (int x = 2; x < w; ++x) PutCell(c, x, h, frame[6], frameAttr);
  PutCell(c, w, h, frame[7], frameAttr);
  // The window becomes the inside of the frame, so later text cannot touch the border. Without an
  // inside to shrink to, it stays as it is. The cursor is not moved and may be left on the border.
  if (w > 2 && h > 2) {
    ++c.x1, ++c.y1, --c.x2, --c.y2;
  }
}

// Just widens the window by one cell on each side; the frame's cells stay on screen. A window
// touching a screen edge is left alone.
void RemoveFrame(Console& c) {
  if (c.x1 > 1 && c.y1 > 1 && c.x2 < 80 && c.y2 < 25) {
    --c.x1, --c.y1, ++c.x2, ++c.y2;
  }
}

bool ScreenUncovered(const Console& c) {
  return c.popupStack.empty() && !c.screenTaken;
}

bool CellCovered(const Console& c, int column, int row) {
  if (c.screenTaken) return true;
  // The whole stack is searched, since a lower pop-up may stick out from under the top one.
  for (const PopupWindow& p : c.popupStack) {
    if (column >= p.x1 && column <= p.x2 && row >= p.y1 && row <= p.y2) return true;
  }
  return false;
}

void OpenPopup(Console& c, int x1, int y1, int x2, int y2, std::string_view title,
               TextAttribute titleAttr, TextAttribute frameAttr) {
  if (c.keyboardTaken) c.keyboardTaken();
  title = title.substr(0, std::min(title.size(), kMaxTitle));
  if (!c.popupStack.empty()) {
    const PopupWindow& top = c.popupStack.back();
    RemoveFrame(c);
    DrawFrame(c, top.title, kSingleFrame, top.frameAttr, top.frameAttr);
  }
  PopupWindow popup;
  popup.savedState = SaveWindowState(c);
  popup.title = std::string(title);
  popup.titleAttr = titleAttr;
  popup.frameAttr = frameAttr;
  SetWindow(c, x1, y1, x2, y2);
  popup.x1 = c.x1, popup.y1 = c.y1, popup.x2 = c.x2, popup.y2 = c.y2;
  popup.savedCells = CopyWindowFromScreen(c);
  DrawFrame(c, popup.title, kDoubleFrame, titleAttr, frameAttr);
  c.popupStack.push_back(std::move(popup));
}

void ClosePopup(Console& c) {
  if (c.popupStack.empty()) return;
  // The current window must still be the pop-up's inside: widened by one cell, it matches the
  // rectangle in savedCells.
  RemoveFrame(c);
  CopyWindowToScreen(c, c.popupStack.back().savedCells);
  RestoreWindowState(c, c.popupStack.back().savedState);
  c.popupStack.pop_back();
  // The pop-up below is on top again and gets back its double frame and title colour.
  if (!c.popupStack.empty()) {
    const PopupWindow& top = c.popupStack.back();
    RemoveFrame(c);
    DrawFrame(c, top.title, kDoubleFrame, top.titleAttr, top.frameAttr);
  }
}

// Coordinates are relative to the window, and the text colour stays changed afterwards. WriteChar
// scrolls after the window's bottom-right cell, so the box must end short of it.
void DrawDoubleBox(Console& c, int x1, int y1, int x2, int y2, int colour) {
  SetTextColour(c, colour);
  MoveCursor(c, x1, y1);
  WriteChar(c, 201);
  for (int x = x1 + 1; x < x2; ++x) WriteChar(c, 205);
  WriteChar(c, 187);
  for (int y = y1 + 1; y < y2; ++y) {
    MoveCursor(c, x2, y);
    WriteChar(c, 186);
  }
  MoveCursor(c, x2, y2);
  WriteChar(c, 188);
  MoveCursor(c, x1, y2);
  WriteChar(c, 200);
  for (int x = x1 + 1; x < x2; ++x) WriteChar(c, 205);
  for (int y = y1 + 1; y < y2; ++y) {
    MoveCursor(c, x1, y);
    WriteChar(c, 186);
  }
}

void InvertCell(Console& c, int x, int y, uint8_t mask) {
  MoveCursor(c, x, y);
  Cell cell = ReadCellAtCursor(c);
  WriteCellAtCursor(c, cell.ch, static_cast<TextAttribute>(cell.attr ^ mask));
}

void HighlightRun(Console& c, int x, int y, int count, uint8_t mask) {
  for (int i = 0; i < count; ++i) InvertCell(c, x + i, y, mask);
}

int ChoicePrompt(Console& c, int x1, int y1, int x2, int y2, int defaultChoice, uint8_t mask,
                 std::string_view letters, bool leavable) {
  HideCursor(c);
  int lastRow = y2 - y1;
  int selection = defaultChoice < 0 ? 0 : defaultChoice;
  DrawBar(c, x1, y1, x2, selection, mask);
  int barRow = selection;
  for (;;) {
    KeyCode key = ReadKeyCode(c);
    if (leavable && (key == platform::kKeyCtrlC || key == platform::kKeyCtrlD)) {
      DrawBar(c, x1, y1, x2, selection, mask);
      ShowNormalCursor(c);
      return kChoiceLeft;
    }
    if ((key & 0xFF) != 0) {
      int p = LetterIndex(letters, static_cast<uint8_t>(key & 0xFF));
      if (p > 0) {
        DrawBar(c, x1, y1, x2, selection, mask);
        selection = p - 1;
        DrawBar(c, x1, y1, x2, selection, mask);
      }
    } else {
      DrawBar(c, x1, y1, x2, selection, mask);
      if (key == 0x4800 && selection > 0) --selection;
      if (key == 0x5000 && selection < lastRow) ++selection;
      DrawBar(c, x1, y1, x2, selection, mask);
    }
    barRow = selection;
    if (key == 27) selection = defaultChoice;
    if (key == 13 || key == 27) break;
  }
  DrawBar(c, x1, y1, x2, barRow, mask);
  ShowNormalCursor(c);
  return selection;
}

// Only ch is capitalised, so letters must hold capitals. Returns a position from 1, or 0 if
// absent: 'b' in "ABC" gives 2.
int LetterIndex(std::string_view letters, uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
  size_t pos = letters.find(static_cast<char>(ch));
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

}  // namespace kal::console
