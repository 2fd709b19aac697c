#pragma once
// How a worker thread (the radio's poller, the sound thread, the links to the servers) and the
// rest of the program talk: the state they share lives beside one mailbox, whose lock guards
// it, and is touched only through the mailbox's calls. Requests go in with Ask, which wakes the
// worker; the worker takes them out with Take and rests with Await. Results come out with Tell,
// which wakes whoever waits for them (WaitFor, WaitUntil) and, when they are news, the main
// thread through the wake it was given (the terminal's wake descriptor); what the worker's
// own helper threads learn comes in with Feed, which wakes the worker too. Look reads,
// waking nobody. The callables run with the lock held: they only read and write the shared state.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kal::platform {

class Mailbox {
 public:
  using Clock = std::chrono::steady_clock;

  // Requests in: `put` changes the shared state; the worker, and anyone waiting, is woken.
  // Returns what `put` returns.
  template <typename Put>
  decltype(auto) Ask(Put put) {
    std::lock_guard lock(mutex_);
    const Wake wake{*this};
    return put();
  }

  // Takes out of the shared state (the worker its requests, the program a result meant for
  // one reader): `take` reads and empties it; nobody is woken.
  template <typename Get>
  decltype(auto) Take(Get take) {
    std::lock_guard lock(mutex_);
    return take();
  }

  // Results out, from the worker: `put` changes the shared state and says whether the main
  // thread has news in it. Whoever waits is woken, and the main thread when there is news.
  template <typename Put>
  void Tell(Put put) {
    std::lock_guard lock(mutex_);
    const bool news = put();
    toWaiters_.notify_all();
    if (news && wakeMain_) wakeMain_();
  }

  // From a thread that feeds the worker (a watcher of its own, the client library's
  // callbacks): `put` changes the shared state and says whether the main thread has news in
  // it. The worker and whoever waits are woken, and the main thread when there is news.
  template <typename Put>
  void Feed(Put put) {
    std::lock_guard lock(mutex_);
    const bool news = put();
    WakeAll();
    if (news && wakeMain_) wakeMain_();
  }

  // Reads the shared state; nobody is woken.
  template <typename Get>
  decltype(auto) Look(Get get) const {
    std::lock_guard lock(mutex_);
    return get();
  }

  // The worker rests until `ready()` holds (a request came), the mailbox is stopped, or
  // `until`; false once stopped.
  template <typename Ready>
  bool Await(Ready ready, Clock::time_point until) {
    std::unique_lock lock(mutex_);
    toWorker_.wait_until(lock, until, [&] { return stopping_ || ready(); });
    return !stopping_;
  }
  // The same without a time limit.
  template <typename Ready>
  bool Await(Ready ready) {
    std::unique_lock lock(mutex_);
    toWorker_.wait(lock, [&] { return stopping_ || ready(); });
    return !stopping_;
  }

  // Anyone but the worker: waits until `done()` holds, the worker has finished, or `until`;
  // whether `done()` holds.
  template <typename Done>
  bool WaitUntil(Done done, Clock::time_point until) {
    std::unique_lock lock(mutex_);
    toWaiters_.wait_until(lock, until, [&] { return finished_ || done(); });
    return done();
  }
  template <typename Done>
  bool WaitFor(Done done, std::chrono::milliseconds timeout) {
    return WaitUntil(done, Clock::now() + timeout);
  }

  // Has `wake` called (from the worker, with the lock held) whenever Tell says there is news;
  // it only posts, never calls back here.
  void TellMainWith(std::function<void()> wake);
  // Asks the worker to stop: Await returns false from now on; the main thread is told
  // nothing more.
  void Stop();
  bool Stopping() const;
  // The worker says it has ended: waits return.
  void Finish();
  // Waits at most timeout for the worker's Finish; whether it came.
  bool WaitFinished(std::chrono::milliseconds timeout);

 private:
  // Wakes the worker and the waiters as an Ask ends, with the lock still held.
  struct Wake {
    Mailbox& box;
    ~Wake() { box.WakeAll(); }
  };
  void WakeAll();

  mutable std::mutex mutex_;
  std::condition_variable toWorker_;
  std::condition_variable toWaiters_;
  std::function<void()> wakeMain_;
  bool stopping_ = false;
  bool finished_ = false;
};

}  // namespace kal::platform
