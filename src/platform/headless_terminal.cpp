/*
 * Plays a script of keys and pauses to the program in place of a keyboard. Press, Type and Wait
 * append to the back and can be chained; ReadKey takes from the front and moves the fake clock by
 * the pauses it passes.
 */
#include "platform/headless_terminal.h"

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
  script_.emplace_back(milliseconds);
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

std::optional<KeyCode> HeadlessTerminal::ReadKey(int timeoutMs) {
  int64_t budget = static_cast<int64_t>(timeoutMs) * 1000;
  while (!script_.empty()) {
    if (auto* key = std::get_if<KeyCode>(&script_.front())) {
      KeyCode k = *key;
      script_.pop_front();
      idlePolls_ = 0;
      return k;
    }
    int64_t pause = static_cast<int64_t>(std::get<int>(script_.front())) * 1000;
    // With Wait(50), ReadKey(20) moves the clock 20 ms, leaves 30 in front and gives no key. A
    // pause equal to the budget is used up, and a key behind it is returned in the same call.
    if (pause > budget) {
      clock_.Advance(budget);
      script_.front() = static_cast<int>((pause - budget) / 1000);
      return std::nullopt;
    }
    clock_.Advance(pause);
    budget -= pause;
    script_.pop_front();
  }
  // A wait that no key can end throws at once; polls with timeout 0 may come up empty 100000 times
  // in a row.
  if (timeoutMs > 0 || ++idlePolls_ > kMaxIdlePolls) throw ScriptExhausted();
  return std::nullopt;
}

}  // namespace kal::platform
