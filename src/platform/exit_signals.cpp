#include "platform/exit_signals.h"

#include <signal.h>
#include <unistd.h>

namespace kal::platform {
namespace {

constexpr int kExitSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The one value a signal handler may set.
volatile sig_atomic_t gPendingSignal = 0;

extern "C" void NoteExitSignal(int signalNumber) {
  if (gPendingSignal == 0) gPendingSignal = signalNumber;
}

}  // namespace

void CatchExitSignals() {
  for (int s : kExitSignals) {
    struct sigaction action {};
    action.sa_handler = NoteExitSignal;
    sigemptyset(&action.sa_mask);
    // File operations go on where they were; the waits notice the signal soon enough.
    action.sa_flags = SA_RESTART;
    sigaction(s, &action, nullptr);
  }
}

int PendingExitSignal() {
  return gPendingSignal;
}

void EndBySignal(int signalNumber) {
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

}  // namespace kal::platform
