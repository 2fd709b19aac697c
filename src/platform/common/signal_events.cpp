/*
 * Turns signals into a flag plus a byte in a non-blocking pipe that a poll can wait on. The flag
 * is set before the byte is written, so a reader woken by the pipe finds it set.
 * InstallSignalEvents makes the pipe before the handlers go in, and RemoveSignalEvents leaves it
 * open for a later install.
 */
#include "platform/common/signal_events.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kal::platform {
namespace {

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGQUIT, SIGINT};
constexpr size_t kStopCount = sizeof kStopSignals / sizeof kStopSignals[0];

struct SignalState {
  volatile sig_atomic_t stopSignal = 0;
  volatile sig_atomic_t resized = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  bool installed = false;
  struct sigaction previousStop[kStopCount] = {};
  struct sigaction previousResize = {};
};
SignalState gSignals;

void Wake() {
  if (gSignals.wakeWrite < 0) return;
  const char byte = 1;
  // A full pipe already wakes the reader; nothing more to do then.
  ssize_t written = ::write(gSignals.wakeWrite, &byte, 1);
  (void)written;
}

extern "C" void OnStopSignal(int signalNumber) {
  // The write in Wake may change errno while the interrupted code is about to read its own.
  int savedErrno = errno;
  // The first stop wins: SIGTERM followed by SIGINT stays SIGTERM until ClearStopRequest.
  if (gSignals.stopSignal == 0) gSignals.stopSignal = signalNumber;
  Wake();
  errno = savedErrno;
}

extern "C" void OnResizeSignal(int) {
  int savedErrno = errno;
  gSignals.resized = 1;
  Wake();
  errno = savedErrno;
}

void Handle(int signalNumber, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  // With every signal blocked during a handler, no second one can cut in on that thread between
  // testing and setting stopSignal.
  sigfillset(&action.sa_mask);
  // No SA_RESTART: a wait in poll or nanosleep returns at once.
  action.sa_flags = 0;
  sigaction(signalNumber, &action, previous);
}

}  // namespace

void InstallSignalEvents() {
  if (gSignals.installed) return;
  if (gSignals.wakeRead < 0) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      gSignals.wakeRead = fds[0];
      gSignals.wakeWrite = fds[1];
    }
  }
  for (size_t i = 0; i < kStopCount; ++i) {
    Handle(kStopSignals[i], OnStopSignal, &gSignals.previousStop[i]);
  }
  Handle(SIGWINCH, OnResizeSignal, &gSignals.previousResize);
  gSignals.installed = true;
}

void RemoveSignalEvents() {
  if (!gSignals.installed) return;
  for (size_t i = 0; i < kStopCount; ++i) {
    sigaction(kStopSignals[i], &gSignals.previousStop[i], nullptr);
  }
  sigaction(SIGWINCH, &gSignals.previousResize, nullptr);
  gSignals.installed = false;
}

int PendingStopSignal() {
  return gSignals.stopSignal;
}

void RequestStop(int signalNumber) {
  if (gSignals.stopSignal == 0) gSignals.stopSignal = signalNumber;
  Wake();
}

void ClearStopRequest() {
  gSignals.stopSignal = 0;
  DrainSignalWake();
}

bool TakeResize() {
  if (gSignals.resized == 0) return false;
  gSignals.resized = 0;
  return true;
}

int SignalWakeDescriptor() {
  return gSignals.wakeRead;
}

void DrainSignalWake() {
  if (gSignals.wakeRead < 0) return;
  char buffer[64];
  // The pipe is non-blocking, so an empty one gives -1 and ends the loop instead of hanging.
  while (::read(gSignals.wakeRead, buffer, sizeof buffer) > 0) {
  }
}

int WaitForStopSignal() {
  // A signal landing between this test and the poll has left its byte in the pipe, so the poll
  // returns at once. A resize also wakes it; the loop then waits again.
  while (PendingStopSignal() == 0) {
    pollfd wake{SignalWakeDescriptor(), POLLIN, 0};
    if (poll(&wake, 1, -1) > 0) DrainSignalWake();
  }
  return PendingStopSignal();
}

void EndAsSignalled(int signalNumber) {
  // Neither death by a signal nor _exit writes out stdio buffers, so it is done here.
  std::fflush(nullptr);
  if (signalNumber != SIGQUIT) {
    ::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    // If the signal were blocked, raise would only leave it pending and the process would end
    // through _exit.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
  }
  ::_exit(128 + signalNumber);
}

}  // namespace kal::platform
