#pragma once
// A terminal for tests: keys come from a script, the screen is kept as cells, and waiting
// moves a fake clock instead of sleeping.
#include <deque>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "platform/common/clock.h"
#include "platform/terminal/terminal.h"

namespace kal::platform {

// Thrown when the program waits for a key after the script has run out.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class HeadlessTerminal final : public Terminal {
 public:
  explicit HeadlessTerminal(FakeClock& clock)
      : clock_(clock), lastReadMicros_(clock.MonotonicMicros()) {}

  // Script building: one key, each byte of a text as a key ('\r' is Enter), or a pause.
  HeadlessTerminal& Press(KeyCode key);
  HeadlessTerminal& Type(std::string_view text);
  HeadlessTerminal& Wait(int milliseconds);
  // The run is asked to end at this point of the script, as by the signal (SIGHUP also
  // stands for the terminal going away).
  HeadlessTerminal& Stop(int signalNumber);
  // From now on a real stop signal noted by the signal handlers also ends the run (a test
  // that sends one to its own process).
  void FollowStopSignals() { followStopSignals_ = true; }
  size_t KeysLeft() const { return script_.size(); }

  void Present(const ScreenCells& cells, int cursorColumn, int cursorRow,
               CursorStyle style) override;
  std::optional<KeyCode> ReadKey(int timeoutMs) override;
  void Beep() override { ++beeps_; }
  int PendingStop() override;

  const ScreenCells& Shown() const { return shown_; }
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  CursorStyle Style() const { return style_; }
  int Presents() const { return presents_; }
  int Beeps() const { return beeps_; }

 private:
  struct StopStep {
    int signalNumber;
  };
  using Step = std::variant<KeyCode, int64_t, StopStep>;  // a key, a pause in microseconds
  void ConsumeElapsedTime();
  std::optional<KeyCode> NextKey(int timeoutMs);
  FakeClock& clock_;
  int64_t lastReadMicros_;
  std::deque<Step> script_;
  ScreenCells shown_{};
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  CursorStyle style_ = CursorStyle::Normal;
  int presents_ = 0;
  bool followStopSignals_ = false;
  int beeps_ = 0;
  int idlePolls_ = 0;
  int stopSignal_ = 0;
};

}  // namespace kal::platform
