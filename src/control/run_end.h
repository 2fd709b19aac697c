#pragma once
// The end of a run, whichever way it comes: the confirmed quit, a fatal error, a stop asked
// for from outside (SIGHUP, SIGTERM, SIGQUIT, SIGINT, or the terminal going away). Every way
// out passes through RunToEnd, and StopRunActivities is the one place where whatever the run
// started is stopped before the terminal is given back.
#include <optional>
#include <string>
#include <string_view>

namespace kal {
struct App;
}

namespace kal::control {

// How the process is to end once the terminal is given back.
struct RunOutcome {
  int exitCode = 0;
  int signalNumber = 0;   // end as by this signal (EndAsSignalled); 0: with exitCode
  std::string report;     // for standard output: the fatal error report
  std::string complaint;  // for standard error: a fault of the program itself
  std::string warning;    // for standard error: the transmitter may still be keyed
};

inline constexpr std::string_view kPttUnconfirmedWarning =
    "kalderon: the radio did not confirm PTT off: make sure the transmitter is not left keyed";

// The exit code of a fault of the program itself.
inline constexpr int kInternalFault = 1;

// Saves what the confirmed quit saves, each file replaced whole: the parameter file, the
// log rewritten from its slots (the new line on the entry line is not saved), CALLS.DAT
// when DBASE is on.
void SaveForQuit(App& app);

// Stops what the run started, on every way out: the clock's tick, the voice keyer's sound and
// transmitter, the radio's PTT. Safe to call twice.
void StopRunActivities(App& app);

// Runs start-up and the entry cycle until the run ends, and says how the process ends. A
// stop from outside saves as the quit does (once start-up has read the files), then ends
// with the signal's usual status. The log's lock is held until all of that is done.
RunOutcome RunToEnd(App& app, const std::optional<std::string>& logNameArgument);

}  // namespace kal::control
