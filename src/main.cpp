// Wires the real platform (curses terminal, system clock) and runs the logger.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "control/app.h"
#include "control/net_options.h"
#include "control/rig_control.h"
#include "control/rig_options.h"
#include "control/run_end.h"
#include "control/startup.h"
#include "control/station_net.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/concat.h"
#include "platform/cp437.h"
#include "platform/file_ops.h"
#include "platform/curses_terminal.h"
#include "platform/hamlib_radio.h"
#include "platform/nats_station_link.h"
#include "platform/signal_events.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kNoTerminal = 1;
constexpr int kMaxCqRepeat = 3600;

// The voice keyer's options.
struct KeyerOptions {
  kal::platform::AudioDevices devices;
  int cqRepeat = 0;
};

constexpr const char* kSynopsis = R"(Usage: kalderon [LOGNAME]
       kalderon --rig MODEL [--rig-port DEVICE] [--rig-speed BAUD] [LOGNAME]
       kalderon --rigctld HOST[:PORT] [LOGNAME]
       kalderon [--audio-device NAME] [--capture-device NAME] [--cq-repeat N] [LOGNAME]
       kalderon --net nats://HOST[:PORT] --station ID LOGNAME
       kalderon --help | --version
)";

constexpr const char* kUsage = R"(
A full-screen contest logger for the KALDERON SSB contest (80 m and 40 m,
three periods), on an 80x25 colour terminal.

LOGNAME  the log to work on, 1 to 8 characters (asked for when left out).

Rig control through hamlib (off unless asked for):
  --rig MODEL --rig-port DEVICE [--rig-speed BAUD]
                         a radio on a serial or USB port; MODEL as `rigctl -l`
                         lists it (a model without a port, such as hamlib's
                         dummy 1, needs none)
  --rigctld HOST[:PORT]  a radio shared through rigctld (port 4532 when left out)
With a radio the band follows it, Alt-F1/Alt-F2 tune it, a frequency in kHz
typed into the call field (3650, 7085.5) and Enter tunes it, the rig status
shows in the bottom right corner, and each contact keeps its frequency in
NAME.FRQ (used by CABRILLO and ADIF).

Several computers logging one contest (multi-operator), through a NATS server
with JetStream (nats-server -js -sd DIR):
  --net nats://HOST[:PORT]  the server the station's computers share (port 4222
                         when left out); LOGNAME must be given
  --station ID           this computer's transmitter: 1 or 2 letters or digits
Each computer keeps its own NAME.LOG and puts every contact into the server's
bucket for the contest call; the duplicate and partial checks, the statistics
and CABRILLO cover the whole station. Header box: the station ID, UP, DOWN or
WAIT, and the contacts from the others (OTH) or those waiting to go out (OUT).
A computer started with a station's ID in an empty directory takes that
station's log from the server. NAME.NET keeps the others' contacts.

Files, all in the current directory (NAME is the log name in capitals):
  NAME.LOG    the contacts, each saved to disk as soon as it is completed
  NAME.PAR    the station header, worked time and the DBASE and CHK switches
  CALLS.DAT   the call database (call and district per line)
  distr.dat   the district list (a built-in list is used without it)
  NAME.FIL    the printed contest log (command PRINTLOG)
  NAME.ADI    the ADIF export (command ADIF)
  NAME.CBR    the Cabrillo export (command CABRILLO)
  NAME.CBH    the CABRILLO form's answers: power, operators, e-mail
  NAME.CHK    the list of contacts to check (command CHECKLOG)
  NAME.FRQ    the radio's frequency of each contact (with rig control)
  NAME.LCK    the lock that keeps a second kalderon off the log
  NAME.NET    with --net: the other stations' contacts
Every file written must be a plain file: a link, FIFO or device is refused.

Commands, typed into the call field and ended with Enter:
  MEM         how many more contacts fit in the log
  DBASE       switch the call database on or off
  CHK         switch the partial call check while typing on or off
  LIST        the district list
  MULT        the districts worked on the current band and period
  TIME        the TIME OK? dialog: check or set the program's time and date
  ADIF        write the ADIF export NAME.ADI
  CABRILLO    write the Cabrillo 3.0 export NAME.CBR; asks CATEGORY-POWER,
              OPERATORS and EMAIL
  CHECKLOG    list calls not in CALLS.DAT or one character from another,
              differing districts, serials received twice, invalid contacts
  RATE        the QSO rate (last 10, last 100, last 60 minutes, best 60) and
              the QSOs per clock hour (also Alt-R)
  PRINTLOG    write the printable contest log NAME.FIL
  HELP        the help page (also Alt-H)
  QUIT        save everything and quit (also Alt-X)

Voice keyer (messages are WAV files in the current directory):
  keys F1 CQ.WAV, F2 EXCH.WAV, F3 TU.WAV, F4 MYCALL.WAV; Esc or any key stops
  REC1..REC4    record message 1-4 from the capture device (any key stops)
  PLAY1..PLAY4  play message 1-4 here only, without keying the radio
Voice keyer options:
  --audio-device NAME    ALSA playback device (default: default)
  --capture-device NAME  ALSA capture device for REC1..REC4 (default: default)
  --cq-repeat N          F1 calls CQ again N seconds after each CQ, until a call
                         is typed or Esc is pressed (1-3600)

Keys:
  Enter, Tab, Space      next field, previous field, between call and number
  +                      in the district field: complete the contact
  Backspace, Del, Left, Right, Home, End   edit (Home opens the field again)
  Alt-I                  insert or overwrite (block cursor = insert)
  Up, Down, PgUp, PgDn   browse the log
  Ctrl-Home, Ctrl-End    scroll to the start or the end of the log
  Alt-B, Alt-E, Alt-4    jump to the beginning, the end, a contact number
  Alt-F1, Alt-F2         band 3.5 / 7 MHz      Alt-1..Alt-3  contest period
  Alt-F8                 wipe the new line / mark a contact invalid
  Alt-S, Alt-D, Alt-P    search the log, the call database; partial call check
  Alt-F, Alt-T           correct a contact's time and date; the TIME OK? dialog
  Ins                    duplicate check of the typed call
  Alt-R                  the rate pop-up (as RATE)
  Alt-H  help page       Alt-M  screen saver   Alt-X  quit (saves everything)
  Esc                    closes the help page, a dialog or a list

Alt keys on a terminal: Esc and then the letter or digit, pressed at once, is
the Alt key (Esc x is Alt-X). Where the desktop or console keeps Alt-F1, Alt-F2
or Alt-F8 for itself, press Esc and then F1, F2 or F8 (within a second). The
terminal must be at least 80x25; Ctrl-C, Ctrl-S and Ctrl-Z are keys of the
logger, not signals.

Environment: TERM names the terminal; a UTF-8 locale (LANG, LC_ALL, LC_CTYPE)
shows the box characters, other locales a plain-ASCII drawing; NO_COLOR set to
any non-empty value draws the screen without colours, in normal and reverse
video.

Exit status: 0 after QUIT, --help and --version; 1 when there is no usable
terminal; 2 for a bad command line; after a fatal error ("Runtime error NNN at
PLACE.") its error number: 2 file not found, 3 path not found, 5 access denied,
101 disk full, 106 invalid number, 203 out of memory; 128 + N after signal N
(HUP, INT, QUIT, TERM; HUP also when the terminal is gone), which first saves as
QUIT does.
)";

int Usage() {
  std::fputs(kSynopsis, stdout);
  std::fputs(kUsage, stdout);
  return 0;
}

// A command line that cannot be run: what is wrong, then how to call the program.
int Refuse(const std::string& problem) {
  std::fprintf(stderr, "kalderon: %s\n%sTry 'kalderon --help'.\n", problem.c_str(), kSynopsis);
  return kUsageError;
}

int Run(const std::optional<std::string>& logName,
        const std::optional<kal::platform::RigSettings>& rig, const KeyerOptions& keyer,
        const std::optional<kal::control::NetSettings>& net) {
  // The link to the other stations starts before the screen: a station it refuses, and a
  // spare computer taking over a station's log, are settled first.
  std::optional<kal::platform::NatsStationLink> link;
  kal::control::StationStart stationStart;
  if (net) {
    link.emplace(net->url, net->station, kal::platform::ThisProgramText());
    try {
      stationStart =
          kal::control::PrepareStation(*link, *net, kal::console::UpperCase(logName->substr(0, 8)));
    } catch (const kal::platform::FatalError& error) {
      std::fprintf(stderr, "%s\n", kal::platform::FatalReportLine(error).c_str());
      return error.code;
    }
    if (!stationStart.refusal.empty()) {
      std::fprintf(stderr, "kalderon: %s\n", stationStart.refusal.c_str());
      return kUsageError;
    }
  }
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
  app.keyer.repeatSeconds = keyer.cqRepeat;
  app.keyerPorts.audio = kal::platform::MakeAlsaAudio(keyer.devices);
  if (radio) {
    app.rig.radio = &*radio;
    // The voice keyer keys the transmitter through the radio; without one it relies on VOX.
    app.keyerPorts.ptt = [&app](bool on) { kal::control::SetRadioPtt(app, on); };
  }
  if (link) {
    app.net.link = &*link;
    app.net.station = net->station;
    app.net.startEntries = std::move(stationStart.entries);
  }
  kal::console::StartConsole(app.console, *terminal, clock);
  const kal::control::RunOutcome end = kal::control::RunToEnd(app, logName);
  // Reports go to the normal screen once the terminal is given back.
  terminal->Restore();
  if (!end.report.empty()) std::printf("%s\n", end.report.c_str());
  if (!end.complaint.empty()) std::fprintf(stderr, "%s\n", end.complaint.c_str());
  std::fflush(stdout);
  app.rig.radio = nullptr;
  radio.reset();
  app.net.link = nullptr;
  link.reset();
  if (end.signalNumber != 0) kal::platform::EndAsSignalled(end.signalNumber);
  return end.exitCode;
}

}  // namespace

// A voice keyer option at argv[i], with its value (the next argument or after "=");
// false when the argument is none. A bad value ends the program with the usage error.
bool TakeKeyerOption(int argc, char** argv, int& i, KeyerOptions& options) {
  std::string_view arg = argv[i];
  const std::string_view names[] = {"--audio-device", "--capture-device", "--cq-repeat"};
  for (std::string_view name : names) {
    std::string value;
    if (arg == name && i + 1 < argc) {
      value = argv[++i];
    } else if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') {
      value = std::string(arg.substr(name.size() + 1));
    } else {
      continue;
    }
    if (name == "--cq-repeat") {
      char* end = nullptr;
      long seconds = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || seconds < 1 || seconds > kMaxCqRepeat) {
        std::fprintf(stderr, "kalderon: --cq-repeat takes seconds from 1 to %d\n", kMaxCqRepeat);
        std::exit(kUsageError);
      }
      options.cqRepeat = static_cast<int>(seconds);
    } else if (value.empty()) {
      std::fprintf(stderr, "kalderon: %s needs a device name\n", argv[i]);
      std::exit(kUsageError);
    } else {
      (name == "--audio-device" ? options.devices.playback : options.devices.capture) = value;
    }
    return true;
  }
  return false;
}

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::vector<std::string> operands;
  bool optionsEnded = false;
  kal::control::RigArguments rigArguments;
  kal::control::NetArguments netArguments;
  KeyerOptions keyer;
  for (int i = 1; i < argc; ++i) {
    if (TakeKeyerOption(argc, argv, i, keyer)) continue;
    std::string_view arg = argv[i];
    if (!optionsEnded && kal::control::IsRigOption(arg)) {
      std::string problem =
          kal::control::TakeRigOption(rigArguments, arg, i + 1 < argc ? argv[++i] : "");
      if (!problem.empty()) return Refuse(problem);
      continue;
    }
    if (!optionsEnded && kal::control::IsNetOption(arg)) {
      std::string problem =
          kal::control::TakeNetOption(netArguments, arg, i + 1 < argc ? argv[++i] : "");
      if (!problem.empty()) return Refuse(problem);
      continue;
    }
    if (!optionsEnded && (arg == "--help" || arg == "-h")) return Usage();
    if (!optionsEnded && arg == "--version") {
      std::printf("kalderon %s\n", kal::platform::TextForLocale(kal::kVersion).c_str());
      return 0;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && !arg.empty() && arg[0] == '-') {
      return Refuse(kal::platform::Concat("unknown option '", arg, "'"));
    } else {
      operands.emplace_back(arg);
    }
  }
  if (operands.size() > 1)
    return Refuse(kal::platform::Concat("extra operand '", operands[1], "'"));
  std::optional<std::string> logName;
  if (!operands.empty()) logName = operands.front();
  if (logName && !kal::control::IsValidLogName(kal::console::UpperCase(*logName))) {
    std::fprintf(stderr,
                 "kalderon: '%s' cannot be a log name: 1 to 8 characters that can form the "
                 "file names NAME.LOG and NAME.PAR\n",
                 logName->c_str());
    return kUsageError;
  }
  std::string rigProblem;
  auto rig = kal::control::RigSettingsFor(rigArguments, rigProblem);
  if (!rigProblem.empty()) return Refuse(rigProblem);
  std::string netProblem;
  auto net = kal::control::NetSettingsFor(netArguments, logName.has_value(), netProblem);
  if (!netProblem.empty()) return Refuse(netProblem);
  return Run(logName, rig, keyer, net);
}
