#pragma once
// SIGTERM, SIGHUP, SIGINT and SIGQUIT end the run through the main flow: the handler only
// notes the signal, the console's waits see it and end the run with ExitSignal, so the
// program can switch the transmitter off and give the terminal back before it ends by it.
namespace kal::platform {

struct ExitSignal {
  int signalNumber;
};

// Installs the handlers (after the terminal's own, which they replace for these signals).
void CatchExitSignals();
// The signal that asked the program to end, or 0.
int PendingExitSignal();
// Ends the process by the signal, with its usual status.
[[noreturn]] void EndBySignal(int signalNumber);

}  // namespace kal::platform
