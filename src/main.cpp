// Wires the real platform (curses terminal, system clock) and runs the logger.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app.h"
#include "console/console.h"
#include "control/rig_options.h"
#include "control/run_end.h"
#include "control/startup.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/curses_terminal.h"
#include "platform/hamlib_radio.h"
#include "platform/signal_events.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kNoTerminal = 1;

constexpr const char* kUsage = R"(Usage: kalderon [LOGNAME]
       kalderon --rig MODEL [--rig-port DEVICE] [--rig-speed BAUD] [LOGNAME]
       kalderon --rigctld HOST[:PORT] [LOGNAME]
       kalderon --help | --version

A full-screen contest logger for the KALDERON SSB contest (80 m and 40 m, three periods),
on an 80x25 colour terminal.

LOGNAME  the log to work on, 1 to 8 characters (asked for when left out).

Rig control through hamlib (off unless asked for):
  --rig MODEL --rig-port DEVICE [--rig-speed BAUD]
                         a radio on a serial or USB port; MODEL as `rigctl -l` lists it
                         (a model without a port, such as hamlib's dummy 1, needs none)
  --rigctld HOST[:PORT]  a radio shared through rigctld (port 4532 when left out)
With a radio the band follows it, Alt-F1/Alt-F2 tune it, a frequency in kHz typed into the
call field (3650, 7085.5) and Enter tunes it, the rig status shows in the bottom right
corner, and each contact keeps its frequency in NAME.FRQ (used by CABRILLO and ADIF).

Files, all in the current directory (NAME is the log name in capitals):
  NAME.LOG    the contacts, each saved to disk as soon as it is completed
  NAME.PAR    the station header, worked time and the DBASE and CHK switches
  CALLS.DAT   the call database (call and district per line)
  distr.dat   the district list (a built-in list is used without it)
  NAME.FIL    the printed contest log (command PRINTLOG)
  NAME.ADI    the ADIF export (command ADIF)
  NAME.CBR    the Cabrillo export (command CABRILLO)
  NAME.FRQ    the radio's frequency of each contact (with rig control)
  NAME.CBH    the CABRILLO form's answers: power, operators, e-mail
  NAME.CHK    the list of contacts to check (command CHECKLOG)

Commands (typed into the call field, then Enter):
  MEM  DBASE  CHK  LIST  MULT  ADIF  PRINTLOG  HELP  QUIT  TIME
  CABRILLO    Cabrillo 3.0 export; asks CATEGORY-POWER, OPERATORS and EMAIL
  CHECKLOG    calls not in CALLS.DAT or one character from another, differing districts,
              serials received twice, invalid contacts
  RATE        QSO rate (last 10, last 100, last 60 minutes, best 60), QSOs per hour

Keys (type HELP or press Alt-H in the call field for the full list):
  Enter, Tab, Space      next field, previous field, between call and number
  Up, Down, PgUp, PgDn   browse the log; Ctrl-Home, Ctrl-End to its start and end
  Alt-F1, Alt-F2         band 3.5 / 7 MHz      Alt-1..Alt-3  contest period
  Alt-F8                 wipe the new line / mark a contact invalid
  Alt-B, Alt-E, Alt-4    jump to begin, end, a contact number
  Alt-S, Alt-D, Alt-P    search the log, the database; partial call check
  Alt-F, Alt-T           contact date and time; program time
  Alt-I  insert/overwrite   Alt-M  screen saver   Alt-X  quit (saves everything)
  Alt-R                  the rate pop-up (as RATE)
  Ins                    duplicate check of the typed call

Alt keys on a terminal: Esc and then the letter or digit, pressed at once, is the Alt key
(Esc x is Alt-X). Where the desktop or console keeps Alt-F1, Alt-F2 or Alt-F8 for itself,
press Esc and then F1, F2 or F8 (within a second). The terminal must be at least 80x25;
Ctrl-C, Ctrl-S and Ctrl-Z are keys of the logger, not signals.

Exit status: 0 after QUIT; the error number after a fatal error ("Runtime error NNN at
PLACE."): 2 file not found, 3 path not found, 5 access denied, 101 disk full, 106 invalid
number, 203 out of memory; 1 when there is no usable terminal; 2 for a bad command line;
128 + N after signal N (HUP, INT, QUIT, TERM; HUP also when the terminal is gone), which
first saves as QUIT does. Every file written must be a plain file: no link, FIFO, device.
)";

int RigUsageError(const std::string& problem) {
  std::fprintf(stderr, "kalderon: %s\nTry 'kalderon --help'.\n", problem.c_str());
  return kUsageError;
}

int Usage(std::FILE* out) {
  std::fputs(kUsage, out);
  return 0;
}

int Run(const std::optional<std::string>& logName,
        const std::optional<kal::platform::RigSettings>& rig) {
  // The radio's poller starts first, so that a reading is there when the screen is; it is
  // stopped (PTT released) before the process ends, also when it ends as signalled.
  std::optional<kal::platform::HamlibRadio> radio;
  if (rig) radio.emplace(*rig);
  std::optional<kal::platform::CursesTerminal> terminal;
  try {
    terminal.emplace();
  } catch (const kal::platform::TerminalUnavailable& e) {
    std::fprintf(stderr, "kalderon: no usable terminal: %s\n", e.what());
    return kNoTerminal;
  }
  kal::platform::SystemClock clock;
  kal::App app(*terminal, clock);
  if (radio) app.rig.radio = &*radio;
  kal::console::StartConsole(app.console, *terminal, clock);
  const kal::control::RunOutcome end = kal::control::RunToEnd(app, logName);
  // Reports go to the normal screen once the terminal is given back.
  terminal->Restore();
  if (!end.report.empty()) std::printf("%s\n", end.report.c_str());
  if (!end.complaint.empty()) std::fprintf(stderr, "%s\n", end.complaint.c_str());
  std::fflush(stdout);
  app.rig.radio = nullptr;
  radio.reset();
  if (end.signalNumber != 0) kal::platform::EndAsSignalled(end.signalNumber);
  return end.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::optional<std::string> logName;
  kal::control::RigArguments rigArguments;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (kal::control::IsRigOption(arg)) {
      std::string problem =
          kal::control::TakeRigOption(rigArguments, arg, i + 1 < argc ? argv[++i] : "");
      if (!problem.empty()) return RigUsageError(problem);
      continue;
    }
    if (arg == "--help" || arg == "-h") return Usage(stdout);
    if (arg == "--version") {
      std::printf("kalderon %s\n", kal::platform::Cp437ToUtf8(kal::kVersion).c_str());
      return 0;
    }
    if (arg == "--") {
      if (i + 1 < argc && !logName) logName = argv[i + 1];
      break;
    }
    if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "kalderon: unknown option '%s'\nTry 'kalderon --help'.\n", argv[i]);
      return kUsageError;
    }
    if (!logName) logName = std::string(arg);  // only the first parameter counts
  }
  if (logName && !kal::control::IsValidLogName(kal::console::UpperCase(*logName))) {
    std::fprintf(stderr,
                 "kalderon: '%s' cannot be a log name: 1 to 8 characters that can form the "
                 "file names NAME.LOG and NAME.PAR\n",
                 logName->c_str());
    return kUsageError;
  }
  std::string rigProblem;
  auto rig = kal::control::RigSettingsFor(rigArguments, rigProblem);
  if (!rigProblem.empty()) return RigUsageError(rigProblem);
  return Run(logName, rig);
}
