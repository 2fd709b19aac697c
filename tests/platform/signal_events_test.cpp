// The signal handlers only note the signal and wake the wait: the process goes on, the first
// stop signal is the one reported, and the wake descriptor turns readable.
#include "platform/common/signal_events.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

namespace kal::platform {
namespace {

bool WakeReadable() {
  pollfd fd{SignalWakeDescriptor(), POLLIN, 0};
  return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN);
}

class SignalEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallSignalEvents(); }
  void TearDown() override {
    RemoveSignalEvents();
    ClearStopRequest();
  }
};

TEST_F(SignalEventsTest, StopSignalsAreNotedNotObeyed) {
  for (int signalNumber : {SIGHUP, SIGTERM, SIGQUIT, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    ClearStopRequest();
    EXPECT_FALSE(WakeReadable());
    ASSERT_EQ(::raise(signalNumber), 0);  // still running: the handler took it
    EXPECT_EQ(PendingStopSignal(), signalNumber);
    EXPECT_TRUE(WakeReadable());
    // A second signal while the first is being acted on changes nothing.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(PendingStopSignal(), signalNumber);
    DrainSignalWake();
    EXPECT_FALSE(WakeReadable());
  }
}

TEST_F(SignalEventsTest, ResizeIsTakenOnceAndTheLostTerminalCountsAsHangUp) {
  EXPECT_FALSE(TakeResize());
  ASSERT_EQ(::raise(SIGWINCH), 0);
  EXPECT_TRUE(WakeReadable());
  EXPECT_TRUE(TakeResize());
  EXPECT_FALSE(TakeResize());
  EXPECT_EQ(PendingStopSignal(), 0);
  RequestStop(SIGHUP);
  EXPECT_EQ(PendingStopSignal(), SIGHUP);
}

TEST_F(SignalEventsTest, RemovedHandlersGiveTheSignalsBack) {
  RemoveSignalEvents();
  struct sigaction current {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace kal::platform
