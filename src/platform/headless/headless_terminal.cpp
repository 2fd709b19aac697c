#include "platform/headless/headless_terminal.h"

#include <algorithm>

#include "platform/common/signal_events.h"

namespace kal::platform {
namespace {
// Polls without a key after the script ended before the run counts as stuck in a loop.
constexpr int kMaxIdlePolls = 100000;
}  // namespace

HeadlessTerminal& HeadlessTerminal::Press(KeyCode key) {
  script_.emplace_back(key);
  return *this;
}

HeadlessTerminal& HeadlessTerminal::Type(std::string_view text) {
  for (char c : text) script_.emplace_back(static_cast<KeyCode>(static_cast<uint8_t>(c)));
  return *this;
}

HeadlessTerminal& HeadlessTerminal::Wait(int milliseconds) {
  script_.emplace_back(static_cast<int64_t>(milliseconds) * 1000);
  return *this;
}

HeadlessTerminal& HeadlessTerminal::Stop(int signalNumber) {
  script_.emplace_back(StopStep{signalNumber});
  return *this;
}

void HeadlessTerminal::Present(const ScreenCells& cells, int cursorColumn, int cursorRow,
                               CursorStyle style) {
  shown_ = cells;
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
  style_ = style;
  ++presents_;
}

// Time that passed since the last read (the program paused or slept) counts against the
// script's pending pause, as it would for a person waiting before the next key.
void HeadlessTerminal::ConsumeElapsedTime() {
  int64_t now = clock_.MonotonicMicros();
  int64_t elapsed = now - lastReadMicros_;
  lastReadMicros_ = now;
  while (elapsed > 0 && !script_.empty()) {
    auto* pause = std::get_if<int64_t>(&script_.front());
    if (pause == nullptr) return;
    int64_t used = std::min(*pause, elapsed);
    *pause -= used;
    elapsed -= used;
    if (*pause == 0) script_.pop_front();
  }
}

std::optional<KeyCode> HeadlessTerminal::ReadKey(int timeoutMs) {
  ConsumeElapsedTime();
  auto result = NextKey(timeoutMs);
  lastReadMicros_ = clock_.MonotonicMicros();
  return result;
}

std::optional<KeyCode> HeadlessTerminal::NextKey(int timeoutMs) {
  int64_t budget = static_cast<int64_t>(timeoutMs) * 1000;
  if (stopSignal_ != 0) return std::nullopt;
  while (!script_.empty()) {
    if (auto* stop = std::get_if<StopStep>(&script_.front())) {
      stopSignal_ = stop->signalNumber;
      script_.pop_front();
      return std::nullopt;
    }
    if (auto* key = std::get_if<KeyCode>(&script_.front())) {
      KeyCode k = *key;
      script_.pop_front();
      idlePolls_ = 0;
      return k;
    }
    // News from another thread ends the wait before the pause's time has passed.
    if (WakePosted()) return std::nullopt;
    int64_t pause = std::get<int64_t>(script_.front());
    if (pause > budget) {
      clock_.Advance(budget);
      script_.front() = pause - budget;
      return std::nullopt;
    }
    clock_.Advance(pause);
    budget -= pause;
    script_.pop_front();
  }
  if (timeoutMs > 0 && WakePosted()) return std::nullopt;
  if (timeoutMs > 0 || ++idlePolls_ > kMaxIdlePolls) throw ScriptExhausted();
  return std::nullopt;
}

int HeadlessTerminal::PendingStop() {
  if (stopSignal_ == 0 && followStopSignals_) stopSignal_ = PendingStopSignal();
  return stopSignal_;
}

}  // namespace kal::platform
