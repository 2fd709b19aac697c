#pragma once
// One run of the whole logger (start-up, entry cycle, commands) on the headless terminal, on
// a thread of its own, fed one key at a time. A key can be timed: from the moment the
// program takes it to the moment it waits for the next key, which covers all the work the
// key causes, the partial lists, checks, redraws and the Present of the screen included.
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "control/app.h"
#include "platform/common/clock.h"
#include "platform/headless/headless_terminal.h"

namespace kal::bench {

class Session;

// Hands keys from the driving thread to the program and times them.
class TimingTerminal final : public platform::Terminal {
 public:
  explicit TimingTerminal(platform::FakeClock& clock) : shown_(clock) {}
  void Present(const platform::ScreenCells& cells, int cursorColumn, int cursorRow,
               platform::CursorStyle style) override {
    shown_.Present(cells, cursorColumn, cursorRow, style);
  }
  std::optional<platform::KeyCode> ReadKey(int timeoutMs) override;
  void Beep() override {}

 private:
  friend class Session;
  platform::HeadlessTerminal shown_;  // the headless screen, as the tests see it
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<platform::KeyCode> pending_;
  bool timed_ = false;
  bool waiting_ = false;  // the program waits for a key
  bool stop_ = false;
  bool finished_ = false;
  int64_t takenAtNanos_ = -1;  // when the timed key was taken
  int64_t lastDurationNanos_ = -1;
};

class Session {
 public:
  // Starts the logger on BENCH in `dir` (the process's working directory becomes `dir`) and
  // closes the help page and the time dialog, leaving the call field of the entry line open.
  // `prepare` sees the run's records before start-up (a link to the other stations, say).
  explicit Session(const std::filesystem::path& dir, std::function<void(App&)> prepare = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Gives one key once the program waits for it; returns when it waits again.
  void Press(platform::KeyCode key);
  void Type(std::string_view text);
  // Like Press; the nanoseconds the program worked on the key.
  double Timed(platform::KeyCode key);

  App& app() { return app_; }
  // Holds the program in its wait for a key for as long as the lock is held, so that a
  // benchmark can work on the program's records directly without racing its thread.
  [[nodiscard]] std::unique_lock<std::mutex> Paused();
  // The program ended (quit, or an error, which Press then throws).
  bool Finished();

 private:
  void WaitUntilWaiting(std::unique_lock<std::mutex>& lock);
  platform::FakeClock clock_;
  TimingTerminal terminal_{clock_};
  App app_{terminal_, clock_};
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace kal::bench
