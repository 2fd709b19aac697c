#pragma once
// The console: an 80x25 model of PC text cells with a current window, cursor and attribute,
// key reading with extended keys as 0 + scan code, and the pop-up stack. Everything the
// program shows is drawn here; the terminal only mirrors the cells when the program waits.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/clock.h"
#include "platform/terminal/terminal.h"

namespace kal::console {

using platform::Cell;
using platform::KeyCode;
using TextAttribute = uint8_t;

// Colours of the PC text palette.
enum Colour : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15
};

// Window corners are absolute 1-based; the cursor is relative to the window.
struct WindowState {
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;
  uint8_t column = 1, row = 1;
  TextAttribute attr = 0x07;
  bool operator==(const WindowState&) const = default;
};

struct CursorShape {
  uint8_t start;
  uint8_t end;
  bool operator==(const CursorShape&) const = default;
};
inline constexpr CursorShape kHiddenCursor{32, 32};
inline constexpr CursorShape kInsertCursor{0, 31};
inline constexpr CursorShape kOverwriteCursor{30, 31};
inline constexpr CursorShape kNormalCursor{6, 7};

// Corner, top, corner, left, right, corner, bottom, corner.
using FrameSet = std::array<uint8_t, 8>;
inline constexpr FrameSet kSingleFrame = {218, 196, 191, 179, 179, 192, 196, 217};
inline constexpr FrameSet kDoubleFrame = {201, 205, 187, 186, 186, 200, 205, 188};

struct PopupWindow {
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // the rectangle it covers, frame included
  WindowState savedState;
  std::string title;  // at most 63 characters
  TextAttribute titleAttr = 0;
  TextAttribute frameAttr = 0;
  std::vector<Cell> savedCells;  // the whole rectangle, frame included, row by row
};

struct Console {
  platform::Terminal* terminal = nullptr;
  platform::Clock* clock = nullptr;
  platform::ScreenCells cells{};
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // the current window
  int cursorX = 1, cursorY = 1;              // absolute cursor position
  TextAttribute attr = 0x07;                 // the current text attribute
  TextAttribute normalAttr = 0x07;
  CursorShape cursorShape = kNormalCursor;
  std::vector<PopupWindow> popupStack;  // back() is the top
  // Set while a whole-screen display (the screen saver) owns every cell.
  bool screenTaken = false;
  std::optional<uint8_t> pendingScanCode;
  std::optional<KeyCode> lookahead;
  std::optional<KeyCode> tickKey;  // posted by the tick handler to end the current key wait
  // Runs about 18.2 times a second (65535 times an hour) during every wait: each tick due
  // is run, in order, before the wait shows the screen or returns a key. A wait sleeps
  // through the ticks that have nothing to show: the handler asks, with WakeAtTick, for the
  // next tick it needs run as it comes (no request: the next one).
  std::function<void()> tickHandler;
  // Called as a pop-up opens, before it covers anything: the keyboard is the pop-up's now.
  std::function<void()> keyboardTaken;
  // Runs at once when another thread posted news through the terminal's wake, before the
  // screen is shown (the tick still runs as it comes): news that others wait to see is not
  // held until the next tick.
  std::function<void()> newsHandler;
  // Runs in every wait once the screen is shown, before it sleeps: work kept off the path
  // from a key to its answer on the terminal (the handler decides whether it is due).
  std::function<void()> idleHandler;
  int64_t tickEpochMicros = 0;
  uint64_t ticksRun = 0;
  uint64_t wakeTick = 1;          // the tick the current wait wakes for; 0: none
  uint64_t requestedWake = 0;     // asked for by the handler during the tick it runs
  bool keyTakenSinceTick = true;  // a key was handed out since the handler last ran
};

// Starts the console on a terminal and clock: whole screen as window, no pop-up open; the
// current and normal attribute are the one under the cursor, blink cleared.
void StartConsole(Console& c, platform::Terminal& terminal, platform::Clock& clock);
void SetTickHandler(Console& c, std::function<void()> handler);
void ClearTickHandler(Console& c);
// From the tick handler: the key wait under way returns this key next.
void PostTickKey(Console& c, KeyCode key);
// From the tick handler: the number of the tick being run, the time until a later tick
// comes, and the tick by which the wait must wake (the earliest asked for counts).
uint64_t CurrentTick(const Console& c);
int64_t MicrosUntilTick(const Console& c, uint64_t tick);
void WakeAtTick(Console& c, uint64_t tick);

// Windows, cursor, colours.
void SetWindow(Console& c, int x1, int y1, int x2, int y2);
void ClearWindow(Console& c);
void MoveCursor(Console& c, int x, int y);
int CursorColumn(const Console& c);
int CursorRow(const Console& c);
void SetTextColour(Console& c, int colour);
void SetBackground(Console& c, int colour);
void RestoreNormalAttribute(Console& c);
int WindowWidth(const Console& c);
int WindowHeight(const Console& c);

// Text output at the cursor in the current attribute, wrapping and scrolling in the window.
// CR, LF, BS and BEL act as controls; every other byte is a cp437 glyph.
void WriteChar(Console& c, uint8_t ch);
void WriteText(Console& c, std::string_view text);
void WriteText(Console& c, std::string_view text, int width);  // right-aligned, blank-filled
void WriteNumber(Console& c, long long value, int width = 0);
void WriteLineEnd(Console& c);

// Keyboard. Every wait runs the tick handler and mirrors the cells to the terminal.
std::string ReadLine(Console& c, int maxLength);
// As ReadLine, but Ctrl-C, Ctrl-D or Esc on an empty line leaves it: then there is no line.
std::optional<std::string> ReadLineOrLeave(Console& c, int maxLength);
bool KeyWaiting(Console& c);
uint8_t ReadRawKey(Console& c);
KeyCode ReadKeyCode(Console& c);
void FlushKeyboard(Console& c);
void Pause(Console& c, int milliseconds);
// Shows the cells on the terminal now (waits do this themselves).
void Refresh(Console& c);

// Cursor shapes.
void SetCursorShape(Console& c, CursorShape shape);
void HideCursor(Console& c);
void ShowInsertCursor(Console& c);
void ShowOverwriteCursor(Console& c);
void ShowNormalCursor(Console& c);

// Cells.
Cell ReadCellAtCursor(const Console& c);
void WriteCellAtCursor(Console& c, uint8_t ch, TextAttribute attr);
Cell& CellAt(Console& c, int column, int row);  // absolute 1-based
WindowState SaveWindowState(const Console& c);
void RestoreWindowState(Console& c, const WindowState& s);
void DrawFrame(Console& c, std::string_view title, const FrameSet& frame, TextAttribute titleAttr,
               TextAttribute frameAttr);
void RemoveFrame(Console& c);
std::vector<Cell> CopyWindowFromScreen(const Console& c);
void CopyWindowToScreen(Console& c, const std::vector<Cell>& buffer);
// Columns x1..x2 of one screen row (absolute 1-based), and put back from column x1 on.
std::vector<Cell> CopyRowFromScreen(const Console& c, int row, int x1, int x2);
void CopyRowToScreen(Console& c, int row, int x1, const std::vector<Cell>& cells);
// Whether a pop-up or a whole-screen display covers the cell (absolute 1-based): drawing that
// does not belong to it, such as the periodic tick's, must leave the cell alone.
bool CellCovered(const Console& c, int column, int row);
// No pop-up and no whole-screen display is up: the screen's own cells show. A line that
// draws itself from the tick draws only then (under a pop-up it would draw into cells the
// pop-up puts back when it closes).
bool ScreenUncovered(const Console& c);
// Whole screen memory: 2000 cells as character, attribute byte pairs.
std::array<uint8_t, 4000> ReadScreenMemory(const Console& c);
void WriteScreenMemory(Console& c, const std::array<uint8_t, 4000>& bytes);

// Pop-ups and screen furniture.
void OpenPopup(Console& c, int x1, int y1, int x2, int y2, std::string_view title,
               TextAttribute titleAttr, TextAttribute frameAttr);
void ClosePopup(Console& c);
void DrawDoubleBox(Console& c, int x1, int y1, int x2, int y2, int colour);
void InvertCell(Console& c, int x, int y, uint8_t mask);
void HighlightRun(Console& c, int x, int y, int count, uint8_t mask);
// The row chosen with the arrows or a letter and Enter (Esc: the default). With `leavable`,
// Ctrl-C or Ctrl-D returns kChoiceLeft instead.
inline constexpr int kChoiceLeft = -2;
int ChoicePrompt(Console& c, int x1, int y1, int x2, int y2, int defaultChoice, uint8_t mask,
                 std::string_view letters, bool leavable = false);
int LetterIndex(std::string_view letters, uint8_t ch);

// String helpers.
std::string RemoveChar(std::string_view s, char ch);
std::string UpperCase(std::string_view s);

}  // namespace kal::console
