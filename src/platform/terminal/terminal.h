#pragma once
// The screen and keyboard as the program sees them: an 80x25 model of PC text cells
// shown on some terminal, and keys reported the PC way.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/common/clock.h"

namespace kal::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCells = kScreenColumns * kScreenRows;

// One character cell: a code page 437 byte and a PC text attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};
using ScreenCells = std::array<Cell, kScreenCells>;

// A key: an ordinary character in the low byte (high byte 0), or an extended key
// with 0 in the low byte and the PC keyboard scan code in the high byte.
using KeyCode = uint16_t;
constexpr KeyCode ExtendedKey(uint8_t scanCode) {
  return static_cast<KeyCode>(scanCode << 8);
}

// Thrown by a wait once the run was asked to end from outside: a signal (SIGHUP, SIGTERM,
// SIGQUIT, SIGINT) or the terminal going away, which counts as SIGHUP.
struct StopRequested {
  int signalNumber;
};

enum class CursorStyle : uint8_t { Hidden, Insert, Overwrite, Normal };

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the cell model and the cursor (absolute 1-based column and row).
  virtual void Present(const ScreenCells& cells, int cursorColumn, int cursorRow,
                       CursorStyle style) = 0;
  // Waits at most timeoutMs for a key (0: only looks); nothing when none came.
  virtual std::optional<KeyCode> ReadKey(int timeoutMs) = 0;
  virtual void Beep() = 0;
  // The signal that asked the run to end while it waited (SIGHUP when the terminal went
  // away), 0 while none did. ReadKey returns at once once there is one.
  virtual int PendingStop() { return 0; }
  // News for the program from another thread (the radio's poller): a ReadKey that finds no
  // key, or a Sleep, under way or next, returns early; TakeWake tells whether news came
  // since it was last asked. PostWake is safe from any thread.
  virtual void PostWake() { wakePosted_.store(true); }
  virtual bool TakeWake() { return wakePosted_.exchange(false); }
  // Sleeps for micros of the clock's time, less once news is posted.
  virtual void Sleep(Clock& clock, int64_t micros) {
    if (!WakePosted()) clock.SleepMicros(micros);
  }

 protected:
  bool WakePosted() const { return wakePosted_.load(); }

 private:
  std::atomic<bool> wakePosted_{false};
};

}  // namespace kal::platform
