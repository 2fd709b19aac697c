#pragma once
// Signals that the program acts on in its waits. SIGHUP, SIGTERM, SIGQUIT and SIGINT ask the
// run to end; SIGWINCH says the terminal changed its size. The handlers only note the signal
// and wake the terminal's wait through a pipe; no file work and no drawing happen in them.
// This is process-wide state because signals are: a handler can reach nothing else.

namespace kal::platform {

// Installs the handlers (before the terminal library starts, so that it leaves these signals
// to us) and the wake pipe. Safe to call again; RemoveSignalEvents puts the old ones back.
void InstallSignalEvents();
void RemoveSignalEvents();

// The signal that asked the run to end, 0 while none did.
int PendingStopSignal();
// Notes a stop as a handler would: the terminal went away counts as SIGHUP.
void RequestStop(int signalNumber);
// Forgets a noted stop (a test that asked for one, a program that carries on).
void ClearStopRequest();
// Whether the terminal was resized since the last call.
bool TakeResize();

// Readable once a signal was noted; -1 before InstallSignalEvents. DrainSignalWake empties it.
int SignalWakeDescriptor();
void DrainSignalWake();

// Waits until a signal asks the run to end (after InstallSignalEvents); returns that signal.
int WaitForStopSignal();

// Ends the process the way the signal would have: its default action, so the parent sees it
// ended by that signal. SIGQUIT, whose default also writes a core file into the contest
// directory, ends with exit status 128 + 3 instead.
[[noreturn]] void EndAsSignalled(int signalNumber);

}  // namespace kal::platform
