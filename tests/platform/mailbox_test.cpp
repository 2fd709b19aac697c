// The mailbox between a worker thread and the rest of the program, with a real thread: a
// request wakes the resting worker, its results wake who waits for them, the main thread is
// told of news only, and a stop ends every wait.
#include "platform/common/mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace kal::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Far longer than any test takes: a wait that ends is ended by the mailbox, not by the time.
constexpr seconds kNever{600};
constexpr milliseconds kAnswerWait{10'000};

// A worker that doubles numbers: each request is taken and answered until it is stopped.
struct Doubler {
  Mailbox mail;
  std::optional<int> request;  // in
  std::vector<int> answers;    // out
  std::thread thread;

  void Run() {
    for (;;) {
      const bool going =
          mail.Await([this] { return request.has_value(); }, Mailbox::Clock::now() + kNever);
      if (!going) break;
      const std::optional<int> taken = mail.Take([this] { return std::exchange(request, {}); });
      if (!taken) continue;
      mail.Tell([&] {
        answers.push_back(*taken * 2);
        return true;
      });
    }
    mail.Finish();
  }
  void Start() {
    thread = std::thread([this] { Run(); });
  }
  ~Doubler() {
    mail.Stop();
    if (thread.joinable()) thread.join();
  }
  size_t Answered() const {
    return mail.Look([this] { return answers.size(); });
  }
};

TEST(Mailbox, ARequestWakesTheRestingWorkerAndItsAnswerWakesTheWaiter) {
  Doubler worker;
  worker.Start();
  for (int n : {1, 7, -3}) {
    SCOPED_TRACE(n);
    const size_t before = worker.Answered();
    worker.mail.Ask([&] { worker.request = n; });
    ASSERT_TRUE(
        worker.mail.WaitFor([&] { return worker.answers.size() == before + 1; }, kAnswerWait));
    EXPECT_EQ(worker.mail.Look([&] { return worker.answers.back(); }), 2 * n);
  }
}

TEST(Mailbox, AskReturnsWhatItsCallableReturns) {
  Mailbox mail;
  int asked = 0;
  EXPECT_EQ(mail.Ask([&] { return ++asked; }), 1);
  EXPECT_EQ(mail.Ask([&] { return ++asked; }), 2);
  EXPECT_EQ(mail.Look([&] { return asked; }), 2);
}

// The main thread's wake is called for results that are news, from the worker (Tell) or from
// a thread that feeds it (Feed), and never once stopped.
TEST(Mailbox, TheMainThreadIsToldOfNewsOnlyAndNothingAfterTheStop) {
  struct Case {
    std::vector<bool> news;
    int wakes;
  };
  const std::vector<Case> cases = {
      {{}, 0}, {{false, false}, 0}, {{true}, 1}, {{true, false, true}, 2}};
  for (bool fed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fed ? "Feed" : "Tell");
      Mailbox mail;
      int wakes = 0;
      const auto put = [&](bool news) {
        if (fed) {
          mail.Feed([&] { return news; });
        } else {
          mail.Tell([&] { return news; });
        }
      };
      mail.TellMainWith([&] { ++wakes; });
      for (bool news : c.news) put(news);
      EXPECT_EQ(wakes, c.wakes) << c.news.size() << " results";
      mail.Stop();
      put(true);
      mail.TellMainWith([&] { ++wakes; });
      put(true);
      EXPECT_EQ(wakes, c.wakes) << "told after the stop";
    }
  }
}

// What a helper thread of the worker's (a watcher) learns wakes the resting worker.
TEST(Mailbox, WhatAHelperThreadFeedsWakesTheWorker) {
  Mailbox mail;
  bool fed = false, seen = false;
  std::thread worker([&] {
    if (mail.Await([&] { return fed; }, Mailbox::Clock::now() + kNever)) {
      mail.Tell([&] { return seen = true; });
    }
    mail.Finish();
  });
  std::thread helper([&] { mail.Feed([&] { return fed = true; }); });
  EXPECT_TRUE(mail.WaitFor([&] { return seen; }, kAnswerWait));
  mail.Stop();
  helper.join();
  worker.join();
}

TEST(Mailbox, AStopEndsTheWorkersRestWithoutATimeLimitAndItsFinishEndsTheWaits) {
  Mailbox mail;
  std::atomic<int> going{-1};
  std::thread worker([&] {
    going = mail.Await([] { return false; }) ? 1 : 0;
    mail.Finish();
  });
  // Nothing is asked for: a waiter for a result that never comes is let go by the finish.
  std::thread stopper([&] { mail.Stop(); });
  EXPECT_FALSE(mail.WaitFor([] { return false; }, kNever));
  EXPECT_TRUE(mail.WaitFinished(kAnswerWait));
  stopper.join();
  worker.join();
  EXPECT_EQ(going.load(), 0);
  EXPECT_TRUE(mail.Stopping());
}

TEST(Mailbox, WaitsThatRunOutSayWhatHolds) {
  Mailbox mail;
  bool ready = false;
  const auto soon = [] { return Mailbox::Clock::now() + milliseconds(20); };
  EXPECT_TRUE(mail.Await([&] { return ready; }, soon())) << "not stopped: going on";
  EXPECT_FALSE(mail.WaitUntil([&] { return ready; }, soon()));
  mail.Ask([&] { ready = true; });
  EXPECT_TRUE(mail.WaitUntil([&] { return ready; }, soon()));
  EXPECT_FALSE(mail.WaitFinished(milliseconds(20)));
}

// A request asked while the worker is busy is not lost: it is taken on the next round.
TEST(Mailbox, RequestsAskedWhileTheWorkerIsBusyAreAllAnswered) {
  Doubler worker;
  worker.Start();
  constexpr int kRequests = 200;
  for (int n = 1; n <= kRequests; ++n) {
    // Each waits until the one before was taken, so that none replaces another.
    ASSERT_TRUE(worker.mail.WaitFor([&] { return !worker.request.has_value(); }, kAnswerWait));
    worker.mail.Ask([&] { worker.request = n; });
  }
  ASSERT_TRUE(worker.mail.WaitFor(
      [&] { return worker.answers.size() == static_cast<size_t>(kRequests); }, kAnswerWait));
  for (int n = 1; n <= kRequests; ++n) EXPECT_EQ(worker.answers[n - 1], 2 * n);
}

}  // namespace
}  // namespace kal::platform
