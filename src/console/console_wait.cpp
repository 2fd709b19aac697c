// The console's waiting: key reading with the periodic tick, pauses, and the cells shown to
// the terminal while it waits.
#include <algorithm>

#include "console/console.h"
#include "platform/terminal/keys.h"

namespace kal::console {
namespace {

constexpr int64_t kMicrosPerHour = 3'600'000'000;
constexpr int64_t kTicksPerHour = 65535;
constexpr size_t kMaxReadLine = 126;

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

// News posted by another thread: the news handler takes it at once, the next tick as it comes.
void TakeThreadNews(Console& c) {
  if (!c.terminal->TakeWake()) return;
  if (c.newsHandler) c.newsHandler();
  if (c.tickHandler) WakeForNextTick(c);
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
    TakeThreadNews(c);
    Refresh(c);
    if (c.idleHandler) c.idleHandler();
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

// A line being typed, and what a key did to it.
struct TypedLine {
  Console& c;
  std::string text;
};
enum class LineStep { GoOn, Done, Left };

void EraseLast(TypedLine& line) {
  line.text.pop_back();
  WriteText(line.c, "\b \b");
}

LineStep SkipScanCode(TypedLine& line) {
  ReadRawKey(line.c);  // an extended key: its scan code is not text
  return LineStep::GoOn;
}

LineStep LeaveLine(TypedLine&) {
  return LineStep::Left;
}

LineStep EndLine(TypedLine& line) {
  WriteLineEnd(line.c);
  return LineStep::Done;
}

LineStep EraseLastCharacter(TypedLine& line) {
  if (!line.text.empty()) EraseLast(line);
  return LineStep::GoOn;
}

LineStep EraseWholeLine(TypedLine& line) {
  while (!line.text.empty()) EraseLast(line);
  return LineStep::GoOn;
}

// The keys of a typed line, the first row that fits a key counting; any other character from
// the space on is typed. A row for leaving acts only where the line may be left (and Esc only
// on an empty line, else it erases the line).
struct LineKey {
  uint8_t key;
  bool leaves;     // only where the line may be left
  bool whenEmpty;  // only on an empty line
  LineStep (*action)(TypedLine& line);
};
constexpr LineKey kLineKeys[] = {
    {0, false, false, SkipScanCode},
    {platform::kKeyCtrlC, true, false, LeaveLine},
    {platform::kKeyCtrlD, true, false, LeaveLine},
    {platform::kKeyEsc, true, true, LeaveLine},
    {'\r', false, false, EndLine},
    {'\b', false, false, EraseLastCharacter},
    {19, false, false, EraseLastCharacter},  // Ctrl-S
    {platform::kKeyEsc, false, false, EraseWholeLine},
    {1, false, false, EraseWholeLine},  // Ctrl-A
};

const LineKey* LineKeyOf(uint8_t ch, bool leaveKeys, bool empty) {
  for (const LineKey& row : kLineKeys) {
    if (row.key == ch && (leaveKeys || !row.leaves) && (empty || !row.whenEmpty)) return &row;
  }
  return nullptr;
}

// The line typed up to Enter; with `leaveKeys`, Ctrl-C, Ctrl-D and Esc on an empty line end
// it without one.
std::optional<std::string> ReadTypedLine(Console& c, int maxLength, bool leaveKeys) {
  TypedLine typed{c, {}};
  std::string& line = typed.text;
  for (;;) {
    uint8_t ch = ReadRawKey(c);
    if (const LineKey* row = LineKeyOf(ch, leaveKeys, line.empty())) {
      const LineStep step = row->action(typed);
      if (step == LineStep::Left) return std::nullopt;
      if (step == LineStep::Done) break;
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
    if (c.idleHandler) c.idleHandler();
    c.terminal->Sleep(*c.clock, std::min(left, MicrosToWake(c)));
  }
}

void Refresh(Console& c) {
  c.terminal->Present(c.cells, c.cursorX, c.cursorY, StyleFor(c.cursorShape));
}

}  // namespace kal::console
