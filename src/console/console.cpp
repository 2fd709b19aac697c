#include "console/console.h"

#include <algorithm>

#include "platform/keys.h"

namespace kal::console {
namespace {

constexpr int64_t kMicrosPerHour = 3'600'000'000;
constexpr int64_t kTicksPerHour = 65535;
constexpr size_t kMaxTitle = 63;
constexpr size_t kMaxReadLine = 126;

size_t CellIndex(int column, int row) {
  return static_cast<size_t>((row - 1) * 80 + (column - 1));
}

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

void ScrollWindowUp(Console& c) {
  for (int row = c.y1; row < c.y2; ++row) {
    for (int col = c.x1; col <= c.x2; ++col)
      c.cells[CellIndex(col, row)] = c.cells[CellIndex(col, row + 1)];
  }
  for (int col = c.x1; col <= c.x2; ++col) c.cells[CellIndex(col, c.y2)] = Cell{' ', c.attr};
}

void LineFeed(Console& c) {
  if (c.cursorY < c.y2) {
    ++c.cursorY;
  } else {
    ScrollWindowUp(c);
  }
}

int64_t TicksDue(const Console& c) {
  int64_t elapsed = c.clock->MonotonicMicros() - c.tickEpochMicros;
  return elapsed * kTicksPerHour / kMicrosPerHour;
}

// When a tick comes, counted from the console's start (one microsecond past its moment).
int64_t TickMicros(uint64_t tick) {
  return static_cast<int64_t>(tick) * kMicrosPerHour / kTicksPerHour + 1;
}

void RunDueTicks(Console& c) {
  int64_t due = TicksDue(c);
  if (!c.tickHandler) {
    c.ticksRun = static_cast<uint64_t>(due);
    c.wakeTick = 0;
    return;
  }
  bool ran = false;
  while (static_cast<int64_t>(c.ticksRun) < due) {
    ++c.ticksRun;
    c.requestedWake = 0;
    c.tickHandler();
    ran = true;
  }
  if (!ran) return;
  c.keyTakenSinceTick = false;
  c.wakeTick = c.requestedWake > c.ticksRun ? c.requestedWake : c.ticksRun + 1;
}

// Wakes for the next tick, unless one is asked for sooner already.
void WakeForNextTick(Console& c) {
  if (c.wakeTick == 0 || c.wakeTick > c.ticksRun + 1) c.wakeTick = c.ticksRun + 1;
}

// A wait that starts after a key was handled runs the next tick as it comes: what the key
// changed (a pop-up closed over the clock, the radio's status) is drawn by the tick in time.
void BeginWait(Console& c) {
  if (c.keyTakenSinceTick && c.tickHandler) WakeForNextTick(c);
}

// News posted by another thread is taken by the next tick, as it comes.
void TakeThreadNews(Console& c) {
  if (c.terminal->TakeWake() && c.tickHandler) WakeForNextTick(c);
}

// How long the wait may sleep: until the tick it wakes for, or a minute with none due.
int64_t MicrosToWake(const Console& c) {
  constexpr int64_t kLongestSleepMicros = 60'000'000;
  if (c.wakeTick == 0) return kLongestSleepMicros;
  int64_t elapsed = c.clock->MonotonicMicros() - c.tickEpochMicros;
  uint64_t tick = std::max(c.wakeTick, c.ticksRun + 1);
  return std::clamp<int64_t>(TickMicros(tick) - elapsed, 1, kLongestSleepMicros);
}

// A stop asked for from outside ends every wait at once; the caller unwinds to control.
void ThrowIfStopped(const Console& c) {
  if (int signalNumber = c.terminal->PendingStop()) throw platform::StopRequested{signalNumber};
}

KeyCode HandOut(Console& c, KeyCode key) {
  c.keyTakenSinceTick = true;
  return key;
}

// Waits for the next key, running the periodic tick and showing the cells meanwhile.
KeyCode WaitForKey(Console& c) {
  if (c.lookahead) {
    KeyCode k = *c.lookahead;
    c.lookahead.reset();
    return HandOut(c, k);
  }
  BeginWait(c);
  for (;;) {
    ThrowIfStopped(c);
    RunDueTicks(c);
    if (c.tickKey) {
      KeyCode k = *c.tickKey;
      c.tickKey.reset();
      return HandOut(c, k);
    }
    Refresh(c);
    TakeThreadNews(c);
    // Whole milliseconds, rounded up: the wait ends once the tick is due, not just before.
    int timeoutMs = static_cast<int>((MicrosToWake(c) + 999) / 1000);
    if (auto key = c.terminal->ReadKey(timeoutMs)) {
      // The ticks that came while it slept run before the key is handled; a key a tick
      // posts meanwhile goes first, as it would have had the tick woken the wait.
      RunDueTicks(c);
      if (c.tickKey) {
        c.lookahead = *key;
        key = *c.tickKey;
        c.tickKey.reset();
      }
      return HandOut(c, *key);
    }
  }
}

platform::CursorStyle StyleFor(CursorShape shape) {
  if (shape.start & 32) return platform::CursorStyle::Hidden;
  if (shape == kInsertCursor) return platform::CursorStyle::Insert;
  if (shape == kOverwriteCursor) return platform::CursorStyle::Overwrite;
  return platform::CursorStyle::Normal;
}

void PutCell(Console& c, int x, int y, uint8_t ch, TextAttribute attr) {
  if (!InsideWindow(c, x, y)) return;
  c.cells[CellIndex(c.x1 + x - 1, c.y1 + y - 1)] = Cell{ch, attr};
}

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

void DrawBar(Console& c, int x1, int y1, int x2, int row, uint8_t mask) {
  HighlightRun(c, x1, y1 + row, x2 - x1, mask);
}

}  // namespace

void StartConsole(Console& c, platform::Terminal& terminal, platform::Clock& clock) {
  c.terminal = &terminal;
  c.clock = &clock;
  c.x1 = 1, c.y1 = 1, c.x2 = 80, c.y2 = 25;
  c.cursorX = 1, c.cursorY = 1;
  c.attr = static_cast<TextAttribute>(c.cells[0].attr & 0x7F);
  c.normalAttr = c.attr;
  c.popupStack.clear();
  c.pendingScanCode.reset();
  c.lookahead.reset();
  c.tickEpochMicros = clock.MonotonicMicros();
  c.ticksRun = 0;
  c.wakeTick = 1;
  c.keyTakenSinceTick = true;
}

void SetTickHandler(Console& c, std::function<void()> handler) {
  c.ticksRun = static_cast<uint64_t>(TicksDue(c));
  c.tickHandler = std::move(handler);
  c.wakeTick = c.ticksRun + 1;
}

void ClearTickHandler(Console& c) {
  c.tickHandler = nullptr;
}

void PostTickKey(Console& c, KeyCode key) {
  c.tickKey = key;
}

uint64_t CurrentTick(const Console& c) {
  return c.ticksRun;
}

int64_t MicrosUntilTick(const Console& c, uint64_t tick) {
  return TickMicros(tick) - (c.clock->MonotonicMicros() - c.tickEpochMicros);
}

void WakeAtTick(Console& c, uint64_t tick) {
  if (c.requestedWake == 0 || tick < c.requestedWake) c.requestedWake = tick;
}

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

void MoveCursor(Console& c, int x, int y) {
  if (!InsideWindow(c, x, y)) return;
  c.cursorX = c.x1 + x - 1;
  c.cursorY = c.y1 + y - 1;
}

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

void SetTextColour(Console& c, int colour) {
  uint8_t blink = colour >= 16 ? 0x80 : 0;
  c.attr = static_cast<TextAttribute>((c.attr & 0x70) | blink | (colour & 0x0F));
}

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
  if (++c.cursorX > c.x2) {
    c.cursorX = c.x1;
    LineFeed(c);
  }
}

void WriteText(Console& c, std::string_view text) {
  for (char ch : text) WriteChar(c, static_cast<uint8_t>(ch));
}

void WriteText(Console& c, std::string_view text, int width) {
  for (int i = static_cast<int>(text.size()); i < width; ++i) WriteChar(c, ' ');
  WriteText(c, text);
}

void WriteNumber(Console& c, long long value, int width) {
  WriteText(c, std::to_string(value), width);
}

void WriteLineEnd(Console& c) {
  WriteChar(c, '\r');
  WriteChar(c, '\n');
}

namespace {

// The line typed up to Enter; with `leaveKeys`, Ctrl-C, Ctrl-D and Esc on an empty line end
// it without one.
std::optional<std::string> ReadTypedLine(Console& c, int maxLength, bool leaveKeys) {
  std::string line;
  auto eraseLast = [&] {
    line.pop_back();
    WriteText(c, "\b \b");
  };
  for (;;) {
    uint8_t ch = ReadRawKey(c);
    if (ch == 0) {
      ReadRawKey(c);  // an extended key: its scan code is not text
    } else if (leaveKeys && (ch == platform::kKeyCtrlC || ch == platform::kKeyCtrlD ||
                             (ch == platform::kKeyEsc && line.empty()))) {
      return std::nullopt;
    } else if (ch == '\r') {
      WriteLineEnd(c);
      break;
    } else if (ch == '\b' || ch == 19) {
      if (!line.empty()) eraseLast();
    } else if (ch == 27 || ch == 1) {
      while (!line.empty()) eraseLast();
    } else if (ch >= ' ' && line.size() < kMaxReadLine) {
      line += static_cast<char>(ch);
      WriteChar(c, ch);
    }
  }
  if (maxLength >= 0 && line.size() > static_cast<size_t>(maxLength))
    line.resize(static_cast<size_t>(maxLength));
  return line;
}

}  // namespace

std::string ReadLine(Console& c, int maxLength) {
  return *ReadTypedLine(c, maxLength, false);
}

std::optional<std::string> ReadLineOrLeave(Console& c, int maxLength) {
  return ReadTypedLine(c, maxLength, true);
}

bool KeyWaiting(Console& c) {
  if (c.pendingScanCode || c.lookahead) return true;
  ThrowIfStopped(c);
  RunDueTicks(c);
  Refresh(c);
  if (auto key = c.terminal->ReadKey(0)) {
    c.lookahead = *key;
    return true;
  }
  ThrowIfStopped(c);
  return false;
}

uint8_t ReadRawKey(Console& c) {
  if (c.pendingScanCode) {
    uint8_t scan = *c.pendingScanCode;
    c.pendingScanCode.reset();
    return scan;
  }
  KeyCode key = WaitForKey(c);
  if ((key & 0xFF) == 0) {
    c.pendingScanCode = static_cast<uint8_t>(key >> 8);
    return 0;
  }
  return static_cast<uint8_t>(key & 0xFF);
}

KeyCode ReadKeyCode(Console& c) {
  uint8_t ch = ReadRawKey(c);
  if (ch != 0) return ch;
  return static_cast<KeyCode>(ReadRawKey(c) << 8);
}

void FlushKeyboard(Console& c) {
  while (KeyWaiting(c)) ReadRawKey(c);
}

void Pause(Console& c, int milliseconds) {
  int64_t deadline = c.clock->MonotonicMicros() + static_cast<int64_t>(milliseconds) * 1000;
  BeginWait(c);
  for (;;) {
    ThrowIfStopped(c);
    RunDueTicks(c);
    Refresh(c);
    int64_t left = deadline - c.clock->MonotonicMicros();
    if (left <= 0) return;
    TakeThreadNews(c);
    c.terminal->Sleep(*c.clock, std::min(left, MicrosToWake(c)));
  }
}

void Refresh(Console& c) {
  c.terminal->Present(c.cells, c.cursorX, c.cursorY, StyleFor(c.cursorShape));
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

void WriteCellAtCursor(Console& c, uint8_t ch, TextAttribute attr) {
  c.cells[CellIndex(c.cursorX, c.cursorY)] = Cell{ch, attr};
}

Cell& CellAt(Console& c, int column, int row) {
  return c.cells[CellIndex(column, row)];
}

WindowState SaveWindowState(const Console& c) {
  WindowState s;
  s.x1 = c.x1, s.y1 = c.y1, s.x2 = c.x2, s.y2 = c.y2;
  s.column = static_cast<uint8_t>(std::clamp(CursorColumn(c), 0, 255));
  s.row = static_cast<uint8_t>(std::clamp(CursorRow(c), 0, 255));
  s.attr = c.attr;
  return s;
}

void RestoreWindowState(Console& c, const WindowState& s) {
  SetWindow(c, s.x1, s.y1, s.x2, s.y2);
  MoveCursor(c, s.column, s.row);
  c.attr = s.attr;
}

void DrawFrame(Console& c, std::string_view title, const FrameSet& frame, TextAttribute titleAttr,
               TextAttribute frameAttr) {
  int w = WindowWidth(c);
  int h = WindowHeight(c);
  PutCell(c, 1, 1, frame[0], frameAttr);
  for (int x = 2; x < w; ++x) PutCell(c, x, 1, frame[1], frameAttr);
  PutCell(c, w, 1, frame[2], frameAttr);
  PutTitle(c, title, titleAttr);
  for (int y = 2; y < h; ++y) {
    PutCell(c, 1, y, frame[3], frameAttr);
    PutCell(c, w, y, frame[4], frameAttr);
  }
  PutCell(c, 1, h, frame[5], frameAttr);
  for (int x = 2; x < w; ++x) PutCell(c, x, h, frame[6], frameAttr);
  PutCell(c, w, h, frame[7], frameAttr);
  if (w > 2 && h > 2) {
    ++c.x1, ++c.y1, --c.x2, --c.y2;
  }
}

void RemoveFrame(Console& c) {
  if (c.x1 > 1 && c.y1 > 1 && c.x2 < 80 && c.y2 < 25) {
    --c.x1, --c.y1, ++c.x2, ++c.y2;
  }
}

std::vector<Cell> CopyWindowFromScreen(const Console& c) {
  std::vector<Cell> buffer;
  buffer.reserve(static_cast<size_t>(WindowWidth(c) * WindowHeight(c)));
  for (int row = c.y1; row <= c.y2; ++row) {
    for (int col = c.x1; col <= c.x2; ++col) buffer.push_back(c.cells[CellIndex(col, row)]);
  }
  return buffer;
}

void CopyWindowToScreen(Console& c, const std::vector<Cell>& buffer) {
  size_t i = 0;
  for (int row = c.y1; row <= c.y2; ++row) {
    for (int col = c.x1; col <= c.x2 && i < buffer.size(); ++col)
      c.cells[CellIndex(col, row)] = buffer[i++];
  }
}

int WindowCellBytes(const Console& c) {
  return WindowWidth(c) * WindowHeight(c) * 2;
}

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

bool CellCovered(const Console& c, int column, int row) {
  if (c.screenTaken) return true;
  for (const PopupWindow& p : c.popupStack) {
    if (column >= p.x1 && column <= p.x2 && row >= p.y1 && row <= p.y2) return true;
  }
  return false;
}

void OpenPopup(Console& c, int x1, int y1, int x2, int y2, std::string_view title,
               TextAttribute titleAttr, TextAttribute frameAttr) {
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
  RemoveFrame(c);
  CopyWindowToScreen(c, c.popupStack.back().savedCells);
  RestoreWindowState(c, c.popupStack.back().savedState);
  c.popupStack.pop_back();
  if (!c.popupStack.empty()) {
    const PopupWindow& top = c.popupStack.back();
    RemoveFrame(c);
    DrawFrame(c, top.title, kDoubleFrame, top.titleAttr, top.frameAttr);
  }
}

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
                 std::string_view letters) {
  HideCursor(c);
  int lastRow = y2 - y1;
  int selection = defaultChoice < 0 ? 0 : defaultChoice;
  DrawBar(c, x1, y1, x2, selection, mask);
  int barRow = selection;
  for (;;) {
    KeyCode key = ReadKeyCode(c);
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

int LetterIndex(std::string_view letters, uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
  size_t pos = letters.find(static_cast<char>(ch));
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

std::string RemoveChar(std::string_view s, char ch) {
  std::string out;
  for (char x : s) {
    if (x != ch && out.size() < 255) out += x;
  }
  return out;
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& x : out) {
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
  }
  return out;
}

}  // namespace kal::console
