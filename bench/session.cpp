/*
 * Runs the logger on its own thread and feeds it keys from the driving thread through one
 * single-key slot. Both sides share that slot and its flags under the terminal's mutex, and a
 * single condition variable signals each change. The driver fills the slot only while the program
 * waits with it empty, so keys are never queued or overwritten. A timed key is measured on the
 * program's side, from taking it to the next blocking read.
 */
#include "session.h"

#include <time.h>

#include <stdexcept>

#include "console/console.h"
#include "control/startup.h"
#include "platform/terminal/keys.h"

namespace kal::bench {
namespace {

// 2026-12-21 12:00:00 UTC.
constexpr int64_t kStartUtcMicros = 1'797'854'400'000'000;

struct StopRequested {};

int64_t NowNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

std::optional<platform::KeyCode> TimingTerminal::ReadKey(int timeoutMs) {
  // Read before locking, so that waiting for the mutex is not counted as work. A key taken at
  // 5,000 ns with the next wait entered at 12,000 ns gives 7,000 ns.
  const int64_t now = NowNanos();
  // A look at the keyboard while working (timeout 0) is no wait: no key is typed ahead.
  if (timeoutMs <= 0) return std::nullopt;
  std::unique_lock lock(mutex_);
  if (takenAtNanos_ >= 0) {
    lastDurationNanos_ = now - takenAtNanos_;
    takenAtNanos_ = -1;
  }
  waiting_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return pending_.has_value() || stop_; });
  waiting_ = false;
  // Unwinds the program from whichever prompt it is in; a stop wins over a key still in the slot.
  if (stop_) throw StopRequested{};
  platform::KeyCode key = *pending_;
  pending_.reset();
  bool timed = timed_;
  changed_.notify_all();
  lock.unlock();
  if (timed) takenAtNanos_ = NowNanos();
  return key;
}

Session::Session(const std::filesystem::path& dir, std::function<void(App&)> prepare)
    : clock_(kStartUtcMicros) {
  std::filesystem::current_path(dir);
  if (prepare) prepare(app_);
  thread_ = std::thread([this] {
    try {
      console::StartConsole(app_.console, terminal_, clock_);
      control::RunLogger(app_, std::string("BENCH"));
    } catch (const StopRequested&) {
    } catch (const ProgramEnd&) {
    } catch (...) {
      error_ = std::current_exception();
    }
    // error_ is stored before finished_ is set under the mutex, so a driver that sees finished_
    // can read error_ without a race.
    std::lock_guard lock(terminal_.mutex_);
    terminal_.finished_ = true;
    terminal_.changed_.notify_all();
  });
  Press(platform::kKeyEsc);  // the help page
  Press(platform::kKeyEsc);  // TIME OK?
}

Session::~Session() {
  {
    std::lock_guard lock(terminal_.mutex_);
    terminal_.stop_ = true;
    terminal_.changed_.notify_all();
  }
  thread_.join();
}

void Session::WaitUntilWaiting(std::unique_lock<std::mutex>& lock) {
  TimingTerminal& t = terminal_;
  // waiting_ stays true until the program's thread wakes, so the empty slot is what shows that the
  // previous key was taken.
  t.changed_.wait(lock, [&] { return (t.waiting_ && !t.pending_) || t.finished_; });
  if (t.finished_) {
    if (error_) std::rethrow_exception(error_);
    throw std::runtime_error("the program ended while a key was to be typed");
  }
}

// Release the returned lock before calling Press, Timed or Finished on the same thread: they lock
// the same mutex.
std::unique_lock<std::mutex> Session::Paused() {
  std::unique_lock lock(terminal_.mutex_);
  WaitUntilWaiting(lock);
  return lock;
}

// Returns once the key is in the slot, without waiting for its work to end; the next call does
// that waiting.
void Session::Press(platform::KeyCode key) {
  std::unique_lock lock(terminal_.mutex_);
  WaitUntilWaiting(lock);
  terminal_.pending_ = key;
  terminal_.timed_ = false;
  terminal_.changed_.notify_all();
}

void Session::Type(std::string_view text) {
  for (char ch : text) Press(static_cast<uint8_t>(ch));
}

double Session::Timed(platform::KeyCode key) {
  std::unique_lock lock(terminal_.mutex_);
  WaitUntilWaiting(lock);
  // Clears the previous result, so that the wait below cannot end on an older key's duration.
  terminal_.lastDurationNanos_ = -1;
  terminal_.pending_ = key;
  terminal_.timed_ = true;
  terminal_.changed_.notify_all();
  // Taken, and the program waits again.
  terminal_.changed_.wait(lock, [&] {
    return (terminal_.waiting_ && !terminal_.pending_ && terminal_.lastDurationNanos_ >= 0) ||
           terminal_.finished_;
  });
  if (terminal_.finished_ && terminal_.lastDurationNanos_ < 0) {
    if (error_) std::rethrow_exception(error_);
    throw std::runtime_error("the program ended on a timed key");
  }
  return static_cast<double>(terminal_.lastDurationNanos_);
}

bool Session::Finished() {
  std::lock_guard lock(terminal_.mutex_);
  return terminal_.finished_;
}

}  // namespace kal::bench
