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

#include "app.h"
#include "console/console.h"
#include "control/startup.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/curses_terminal.h"
#include "platform/exit_signals.h"
#include "platform/file_ops.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kNoTerminal = 1;
constexpr int kMaxCqRepeat = 3600;

// The voice keyer's options.
struct KeyerOptions {
  kal::platform::AudioDevices devices;
  int cqRepeat = 0;
};

constexpr const char* kUsage = R"(Usage: kalderon [LOGNAME]
       kalderon [--audio-device NAME] [--capture-device NAME] [--cq-repeat N] [LOGNAME]
       kalderon --help | --version

A full-screen contest logger for the KALDERON SSB contest (80 m and 40 m, three periods),
on an 80x25 colour terminal.

LOGNAME  the log to work on, 1 to 8 characters (asked for when left out).

Files, all in the current directory (NAME is the log name in capitals):
  NAME.LOG    the contacts, each saved to disk as soon as it is completed
  NAME.PAR    the station header, worked time and the DBASE and CHK switches
  CALLS.DAT   the call database (call and district per line)
  distr.dat   the district list (a built-in list is used without it)
  NAME.FIL    the printed contest log (command PRINTLOG)
  NAME.ADI    the ADIF export (command ADIF)
  NAME.CBR    the Cabrillo export

Voice keyer (messages are WAV files in the current directory):
  F1 CQ.WAV   F2 EXCH.WAV   F3 TU.WAV   F4 MYCALL.WAV   Esc or any key stops
  REC1..REC4   record message 1-4 from the capture device (any key stops)
  PLAY1..PLAY4 play message 1-4 here only, without keying the radio
  --audio-device NAME    ALSA playback device (default: default)
  --capture-device NAME  ALSA capture device for REC1..REC4 (default: default)
  --cq-repeat N          F1 calls CQ again N seconds after each CQ, until a call
                         is typed or Esc is pressed (1-3600)

Keys (type HELP or press Alt-H in the call field for the full list):
  Enter, Tab, Space      next field, previous field, between call and number
  Up, Down, PgUp, PgDn   browse the log; Ctrl-Home, Ctrl-End to its start and end
  Alt-F1, Alt-F2         band 3.5 / 7 MHz      Alt-1..Alt-3  contest period
  Alt-F8                 wipe the new line / mark a contact invalid
  Alt-B, Alt-E, Alt-4    jump to begin, end, a contact number
  Alt-S, Alt-D, Alt-P    search the log, the database; partial call check
  Alt-F, Alt-T           contact date and time; program time
  Alt-I  insert/overwrite   Alt-M  screen saver   Alt-X  quit (saves everything)
  Ins                    duplicate check of the typed call

Alt keys on a terminal: Esc and then the letter or digit, pressed at once, is the Alt key
(Esc x is Alt-X). Where the desktop or console keeps Alt-F1, Alt-F2 or Alt-F8 for itself,
press Esc and then F1, F2 or F8 (within a second). The terminal must be at least 80x25;
Ctrl-C, Ctrl-S and Ctrl-Z are keys of the logger, not signals.

Exit status: 0 after QUIT; the error number after a fatal error ("Runtime error NNN at
PLACE."): 2 file not found, 3 path not found, 5 access denied, 101 disk full, 106 invalid
number, 203 out of memory; 1 when there is no usable terminal; 2 for a bad command line.
)";

int Usage(std::FILE* out) {
  std::fputs(kUsage, out);
  return 0;
}

// The report of a fatal error goes to the normal screen once the terminal is given back.
int ReportFatal(kal::App& app, kal::platform::CursesTerminal& terminal,
                const kal::platform::FatalError& error) {
  kal::console::ClearTickHandler(app.console);
  terminal.Restore();
  std::printf("%s\n", kal::platform::FatalReportLine(error).c_str());
  std::fflush(stdout);
  return error.code;
}

int Run(const std::optional<std::string>& logName, const KeyerOptions& keyer) {
  std::optional<kal::platform::CursesTerminal> terminal;
  try {
    terminal.emplace();
  } catch (const kal::platform::TerminalUnavailable& e) {
    std::fprintf(stderr, "kalderon: no usable terminal: %s\n", e.what());
    return kNoTerminal;
  }
  kal::platform::CatchExitSignals();
  kal::platform::SystemClock clock;
  kal::App app(*terminal, clock);
  app.keyer.repeatSeconds = keyer.cqRepeat;
  app.keyerPorts.audio = kal::platform::MakeAlsaAudio(keyer.devices);
  try {
    kal::console::StartConsole(app.console, *terminal, clock);
    kal::control::RunLogger(app, logName);
    terminal->Restore();
    return 0;
  } catch (const kal::ProgramEnd& end) {
    kal::console::ClearTickHandler(app.console);
    terminal->Restore();
    return end.code;
  } catch (const kal::platform::ExitSignal& signal) {
    kal::console::ClearTickHandler(app.console);
    terminal->Restore();
    kal::platform::EndBySignal(signal.signalNumber);
  } catch (const kal::platform::FatalError& error) {
    return ReportFatal(app, *terminal, error);
  } catch (const std::bad_alloc&) {
    return ReportFatal(app, *terminal, {kal::platform::kErrorOutOfMemory, "main"});
  } catch (const std::exception& e) {
    // A fault of the program itself: the terminal is given back before saying so.
    kal::console::ClearTickHandler(app.console);
    terminal->Restore();
    std::fprintf(stderr, "kalderon: internal error: %s\n", e.what());
    return kNoTerminal;
  }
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
  std::optional<std::string> logName;
  KeyerOptions keyer;
  for (int i = 1; i < argc; ++i) {
    if (TakeKeyerOption(argc, argv, i, keyer)) continue;
    std::string_view arg = argv[i];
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
  return Run(logName, keyer);
}
