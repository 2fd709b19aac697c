#include "control/command_line.h"

#include <charconv>

#include "control/rig_options.h"
#include "platform/common/concat.h"
#include "platform/files/file_ops.h"

namespace kal::control {
namespace {

// The help text of cq-repeat in kOptions spells this limit out as "1-3600", so the two have to
// change together.
constexpr int kMaxCqRepeat = 3600;

// The raw values of the run's settings while they are taken one by one; the radio's are
// checked together once all are in.
struct SettingsInProgress {
  // The rig, net and results members hold unchecked text, because whether one of their options is
  // right can depend on another. ResolveSettings hands them to RigSettingsFor, NetSettingsFor and
  // ResultsSettingsFor once the whole table has been gone through.
  RigArguments rig;
  NetArguments net;
  ResultsArguments results;
  // Options that can be judged on their own are written straight in here by their take function.
  // The rig, net and results parts are filled in afterwards, and the whole is copied out only when
  // every check has passed.
  StationSettings station;
};

// The section of the help an option is printed in, and nothing more: the recording options stand
// under Keyer and the results options under Net. An option put in a new group shows up only once
// UsageText calls OptionLines for that group.
enum class Group { Rig, Keyer, Net };
// ResolveSettings uses this to drop the settings file's radio when the command line names one of
// the other kind. Options that do not describe a radio are None and are not affected.
enum class RadioKind { None, Serial, Rigctld };

// One option: its name (also the settings file's key), its value's name in --help, where
// --help lists it and what it says there (lines joined by '\n'), the kind of radio it names,
// and how its value is taken: "" or what is wrong with it, to follow the option's name.
struct OptionSpec {
  // The full name without the leading dashes. ResolveSettings looks values up by it and Located
  // finds it inside problem texts, so it may hold only small letters and hyphens, the characters
  // Located takes as part of a name.
  std::string_view name;
  std::string_view valueName;
  Group group;
  std::string_view help;
  RadioKind radio;
  // A plain function pointer, so the lambdas in the table cannot capture anything; all they work
  // on comes in through the two parameters. The text returned starts with a space because it is
  // joined directly to "--name".
  std::string (*take)(SettingsInProgress& s, const std::string& value);
};

// The optional keeps "not given" apart from "given" for RigSettingsFor. An empty value does not
// get this far, since both parsers refuse it.
std::string TakeRig(std::optional<std::string>& slot, const std::string& value) {
  slot = value;
  return {};
}

std::string TakeNet(std::optional<std::string>& slot, const std::string& value) {
  slot = value;  // checked together once both are in
  return {};
}

std::string TakeDevice(std::string& slot, const std::string& value) {
  slot = value;  // ALSA's names are case-sensitive: kept as typed
  return {};
}

std::string TakeCqRepeat(SettingsInProgress& s, const std::string& value) {
  int seconds = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // from_chars takes no leading space or plus sign and stops at the first character that is not a
  // digit, so the end has to be compared too: "8s" reads as 8 but stops before the "s" and is
  // refused. A number too large for int sets ec, so it is refused and not wrapped round.
  if (ec != std::errc() || end != value.data() + value.size() || seconds < 1 ||
      seconds > kMaxCqRepeat)
    return platform::Concat(" takes seconds from 1 to ", std::to_string(kMaxCqRepeat), ", not '",
                            value, "'");
  // Reached only with a value in range, so a refused text leaves the default in place.
  s.station.cqRepeat = seconds;
  return {};
}

std::string TakePttDelay(SettingsInProgress& s, const std::string& value) {
  int ms = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
  // Unlike the CQ repeat, 0 is accepted here: the message then starts with no added delay after
  // PTT is confirmed.
  if (ec != std::errc() || end != value.data() + value.size() || ms < 0 ||
      ms > core::kMaxPttDelayMs)
    return platform::Concat(" takes milliseconds from 0 to ", std::to_string(core::kMaxPttDelayMs),
                            ", not '", value, "'");
  s.station.pttDelayMs = ms;
  return {};
}

std::string TakeEnterSends(SettingsInProgress& s, const std::string& value) {
  // Only these two spellings are taken, in small letters; "On", "yes" and "1" are refused, so that
  // the comparison on the next line cannot quietly read an unknown word as off.
  if (value != "on" && value != "off") return " takes on or off";
  s.station.enterSends = value == "on";
  return {};
}

// A whole number from low to high, or what is wrong with it.
std::string TakeWhole(const std::string& value, int64_t low, int64_t high, std::string_view unit,
                      int64_t& slot) {
  int64_t number = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The same three checks as for the CQ repeat: nothing readable or too large, text left over, out
  // of range. The slot is written only after all of them, so the caller's value stays as it was on
  // failure.
  if (ec != std::errc() || end != value.data() + value.size() || number < low || number > high)
    return platform::Concat(" takes ", unit, " from ", std::to_string(low), " to ",
                            std::to_string(high), ", not '", value, "'");
  slot = number;
  return {};
}

std::string TakeRecordAudio(SettingsInProgress& s, const std::string& value) {
  if (value != "on" && value != "off") return " takes on or off";
  s.station.recording.on = value == "on";
  return {};
}

std::string TakeRecordBefore(SettingsInProgress& s, const std::string& value) {
  int64_t seconds = 0;
  // Read into a 64-bit local first because TakeWhole writes an int64_t while the setting is an
  // int. The upper bound is checked before the cast on the next line, so the cast loses nothing.
  std::string wrong = TakeWhole(value, 0, core::kMaxSecondsBefore, "seconds", seconds);
  if (wrong.empty()) s.station.recording.secondsBefore = static_cast<int>(seconds);
  return wrong;
}

std::string TakeRecordLimit(SettingsInProgress& s, const std::string& value) {
  // 2^30 megabytes. Counted at 2^20 bytes each that is 2^50 bytes, which still fits a signed
  // 64-bit number.
  constexpr int64_t kMaxMegabytes = int64_t{1} << 30;
  return TakeWhole(value, 1, kMaxMegabytes, "megabytes", s.station.recording.limitMegabytes);
}

// Every option of the program but --help and --version.
const OptionSpec kOptions[] = {
    {"rig", "MODEL", Group::Rig, "a radio on a serial or USB port; MODEL as `rigctl -l`\nlists it",
     RadioKind::Serial,
     [](SettingsInProgress& s, const std::string& v) { return TakeRig(s.rig.model, v); }},
    {"rig-port", "DEVICE", Group::Rig,
     "the radio's port, such as /dev/ttyUSB0 (a model without\na port, such as hamlib's dummy 1, "
     "needs none)",
     RadioKind::Serial,
     [](SettingsInProgress& s, const std::string& v) { return TakeRig(s.rig.port, v); }},
    {"rig-speed", "BAUD", Group::Rig, "the port's speed (the model's own when left out)",
     RadioKind::Serial,
     [](SettingsInProgress& s, const std::string& v) { return TakeRig(s.rig.speed, v); }},
    {"rigctld", "HOST[:PORT]", Group::Rig,
     "a radio shared through rigctld (port 4532 when left out)", RadioKind::Rigctld,
     [](SettingsInProgress& s, const std::string& v) { return TakeRig(s.rig.rigctld, v); }},
    {"audio-device", "NAME", Group::Keyer, "ALSA playback device (default: default)",
     RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) {
       return TakeDevice(s.station.devices.playback, v);
     }},
    {"capture-device", "NAME", Group::Keyer,
     "ALSA capture device for REC1..REC12 (default: default)", RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) {
       return TakeDevice(s.station.devices.capture, v);
     }},
    {"cq-repeat", "N", Group::Keyer,
     "F1 calls CQ again N seconds after each CQ, until a call\nis typed or Esc is pressed (1-3600)",
     RadioKind::None, TakeCqRepeat},
    {"ptt-delay", "MS", Group::Keyer,
     "with a radio, a message starts MS ms after the radio\nconfirmed PTT (0-2000, default 50); "
     "PTT the radio\nrefuses is told at once and nothing plays",
     RadioKind::None, TakePttDelay},
    {"enter-sends-message", "on|off", Group::Keyer,
     "on: Enter in the call field calls CQ (empty) or plays\nEXCH.WAV and goes to the number "
     "received (a new\ncall); Enter completing a new contact plays TU.WAV\n(default off)",
     RadioKind::None, TakeEnterSends},
    {"record-audio", "on|off", Group::Keyer,
     "on: record the capture device through the whole run\ninto NAME.AUD, a FLAC file an hour; "
     "Alt-L on a saved\ncontact (or PLAYQSON) plays its audio (default off)",
     RadioKind::None, TakeRecordAudio},
    {"record-before", "S", Group::Keyer,
     "a contact's audio starts S seconds before Enter in its\ncall field and ends 5 s after it "
     "was saved (0-600,\ndefault 20)",
     RadioKind::None, TakeRecordBefore},
    {"record-limit", "MB", Group::Keyer,
     "the recordings' most in MB (default 4000); near it, or\nwith under 200 MB free on the "
     "disk, the oldest\nrecording file is removed first, never the log",
     RadioKind::None, TakeRecordLimit},
    {"net", "nats://HOST[:PORT][,...]", Group::Net,
     "the NATS server (JetStream) the station's computers\nshare (port 4222 when left out), or "
     "the servers of\none cluster comma-separated; needs --station\nand LOGNAME",
     RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) { return TakeNet(s.net.url, v); }},
    {"station", "ID", Group::Net, "this computer's transmitter: 1 or 2 letters or digits",
     RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) { return TakeNet(s.net.station, v); }},
    {"net-creds", "FILE", Group::Net,
     "a NATS credentials file to log in to the server with\n(only its owner may read it)",
     RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) { return TakeNet(s.net.creds, v); }},
    {"net-user", "NAME", Group::Net,
     "the server's user for this station; needs\n--net-password-file", RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) { return TakeNet(s.net.user, v); }},
    {"net-password-file", "FILE", Group::Net,
     "the file whose first line is the user's password (only\nits owner may read it)",
     RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) { return TakeNet(s.net.passwordFile, v); }},
    {"net-ca", "FILE", Group::Net,
     "the CA certificate (PEM) the server's TLS certificate is\nchecked with; turns TLS on",
     RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) { return TakeNet(s.net.ca, v); }},
    {"results", "nats://HOST[:PORT]/SUBJECT", Group::Net,
     "publish the claimed score every 2 minutes to the\nsponsor's NATS server, on SUBJECT.CALL "
     "(CALL: the\ncontest call); with or without --net",
     RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) { return TakeNet(s.results.url, v); }},
    {"results-creds", "FILE", Group::Net,
     "a NATS credentials file for the sponsor's server (only\nits owner may read it)",
     RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) {
       return TakeNet(s.results.access.creds, v);
     }},
    {"results-user", "NAME", Group::Net,
     "the sponsor's user for this entrant; needs\n--results-password-file", RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) { return TakeNet(s.results.access.user, v); }},
    {"results-password-file", "FILE", Group::Net,
     "the file whose first line is that user's password", RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) {
       return TakeNet(s.results.access.passwordFile, v);
     }},
    {"results-ca", "FILE", Group::Net,
     "the CA certificate (PEM) of the sponsor's server; turns\nTLS on", RadioKind::None,
     [](SettingsInProgress& s, const std::string& v) { return TakeNet(s.results.access.ca, v); }},
};

// The options without a value, for the command line only.
constexpr std::string_view kHelp = "help", kVersionOption = "version";

// Wants the full, exact name; shortened names are resolved by MatchLongOption beforehand. It gives
// nullptr for "help" and "version" as well, since they are not in the table: ParseCommandLine
// recognises them by that, and the settings file refuses them as unknown settings.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& entry : kOptions)
    if (entry.name == name) return &entry;
  return nullptr;
}

// The long option a word names: the exact name, or the one name it begins; empty with the
// problem set when it names none or several.
std::string MatchLongOption(std::string_view word, std::string& problem) {
  // Help and version join the candidates here so that they can be shortened too and count when a
  // beginning is ambiguous.
  std::vector<std::string_view> names = {kHelp, kVersionOption};
  for (const OptionSpec& entry : kOptions) names.push_back(entry.name);
  std::vector<std::string_view> matches;
  for (std::string_view name : names) {
    // An exact name wins at once, even after longer names were collected. Without this "--rig"
    // would be ambiguous, because rig-port, rig-speed and rigctld begin with it; "--net" and
    // "--results" are in the same position.
    if (name == word) return std::string(name);
    // An empty word begins every name, so "--=5" ends up as ambiguous with the whole list of
    // options.
    if (name.starts_with(word)) matches.push_back(name);
  }
  // One candidate left is the option meant: "ver" gives "version", while "rig-" fits both rig-port
  // and rig-speed and is reported with both names.
  if (matches.size() == 1) return std::string(matches.front());
  if (matches.empty()) {
    problem = platform::Concat("unknown option '--", word, "'");
  } else {
    problem = platform::Concat("option '--", word, "' is ambiguous; possibilities:");
    for (std::string_view name : matches) problem += platform::Concat(" '--", name, "'");
  }
  return {};
}

std::string Trimmed(std::string_view text) {
  // The carriage return is in the set so that a settings file with CRLF line ends reads the same
  // as one with LF. Blanks inside the text are kept.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// An option's problem as the settings file reports it: "FILE:LINE: ..." at the line of the
// first option it names whose value is from the file (without the "--" of an option it begins
// with); as it stands when every option it names is from the command line.
std::string Located(const std::string& problem, const OptionValues& values,
                    std::string_view fileName) {
  constexpr std::string_view kNameCharacters = "abcdefghijklmnopqrstuvwxyz-";
  // Walks through every "--" in the problem, because a text can name several options and the first
  // may come from the command line or not be set at all. The search goes on two characters
  // further, past the dashes just looked at.
  for (std::size_t at = problem.find("--"); at != std::string::npos;
       at = problem.find("--", at + 2)) {
    // The name runs to the first character that cannot be part of one. At the end of the text
    // find_first_not_of gives npos, which min brings down to the text's length.
    const std::size_t end =
        std::min(problem.find_first_not_of(kNameCharacters, at + 2), problem.size());
    auto found = values.find(std::string_view(problem).substr(at + 2, end - at - 2));
    if (found == values.end() || found->second.line == 0) continue;
    return platform::Concat(fileName, ":", std::to_string(found->second.line), ": ",
                            at == 0 ? problem.substr(2) : problem);
  }
  return problem;
}

// The --help lines of one group: the option and its value, then its help text in a column.
std::string OptionLines(Group group) {
  constexpr std::size_t kHelpColumn = 25;
  std::string lines;
  for (const OptionSpec& entry : kOptions) {
    if (entry.group != group) continue;
    std::string left = platform::Concat("  --", entry.name, " ", entry.valueName);
    // At least two blanks must remain before the help column. "  --rigctld HOST[:PORT]" is 23
    // characters and just fits with 2 blanks; "  --enter-sends-message on|off" is 30, so its help
    // starts on the next line, indented by 25.
    left += left.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - left.size(), ' ')
                                           : "\n" + std::string(kHelpColumn, ' ');
    std::string_view help = entry.help;
    for (std::size_t start = 0;;) {
      const std::size_t end = help.find('\n', start);
      // For the last piece end is npos and the count becomes huge, which substr cuts to what is
      // left. The first piece follows the option itself; after it, left is replaced by blanks so
      // that the later lines align under the first.
      lines += left + std::string(help.substr(start, end - start)) + "\n";
      if (end == std::string_view::npos) break;
      start = end + 1;
      left = std::string(kHelpColumn, ' ');
    }
  }
  return lines;
}

// Written by hand, not built from kOptions: a new option appears in the help's lists by itself but
// has to be added here separately. UsageText does not contain this text.
constexpr const char* kSynopsis = R"(Usage: kalderon [LOGNAME]
       kalderon --rig MODEL [--rig-port DEVICE] [--rig-speed BAUD] [LOGNAME]
       kalderon --rigctld HOST[:PORT] [LOGNAME]
       kalderon [--audio-device NAME] [--capture-device NAME] [--cq-repeat N]
                [--ptt-delay MS] [--enter-sends-message on|off] [LOGNAME]
       kalderon --record-audio on [--record-before S] [--record-limit MB]
                [--capture-device NAME] [LOGNAME]
       kalderon --net nats://HOST[:PORT][,...] --station ID LOGNAME
                [--net-creds FILE | --net-user NAME --net-password-file FILE]
                [--net-ca FILE]
       kalderon --results nats://HOST[:PORT]/SUBJECT [LOGNAME]
                [--results-creds FILE |
                 --results-user NAME --results-password-file FILE]
                [--results-ca FILE]
       kalderon --help | --version
)";

// The help is cut into pieces where the option lists go in. This one ends with the heading of the
// rig options, so OptionLines(Group::Rig) has to follow it directly.
constexpr const char* kUsageStart = R"(
A full-screen contest logger for the KALDERON SSB contest (80 m and 40 m,
three periods), on an 80x25 colour terminal.

LOGNAME  the log to work on, 1 to 8 characters (asked for when left out).
At the name prompt and in the header form of a new log, Ctrl-C or Ctrl-D (at
the prompt also Esc on an empty line) leaves without writing anything.

Rig control through hamlib (off unless asked for):
)";
// Follows the rig options and ends with the heading under which UsageText puts the network
// options.
constexpr const char* kUsageMiddle =
    R"(With a radio the band follows it, Alt-F1/Alt-F2 tune it, a frequency in kHz
inside the bands (3500-3800, 7000-7200; at most 3 decimals) typed into the call
field (3650, 7085.5) and Enter tunes it (other digits are a call), Alt-Q takes
it back to the band's last CQ frequency (where F1 last played), the rig status
shows in the bottom right corner, and each contact keeps its frequency in
NAME.FRQ (used by CABRILLO and ADIF).

Several computers logging one contest (multi-operator), through a NATS server
with JetStream (nats-server -js -sd DIR):
)";
// Follows the network options and ends with "Voice keyer options:", the heading for the last
// generated list. The ranges, commands and file names described here are plain text and do not
// follow changes in the code.
constexpr const char* kUsageNet =
    R"(Each computer keeps its own NAME.LOG and puts every contact into the server's
bucket for the contest call; the duplicate and partial checks, the statistics
and CABRILLO cover the whole station. Header box: the station ID, UP, DOWN,
WAIT, HOLD (the cluster takes no writes: too few of its servers run) or DENY
(the server turned this computer away; the notice line says why and logging
goes on), and the contacts from the others (OTH) or those waiting to go out
(OUT). On a cluster of three servers the bucket is kept by three: any one of
them may stop. A computer started with a station's ID in an empty directory
takes that station's log from the server. NAME.NET keeps the others' contacts.
With --results the claimed score (the statistics window's figures, per band
too) goes to the sponsor's server as one line of JSON on SUBJECT.CALL.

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
  NAME.LRN    the calls this log taught CALLS.DAT (still checked by CHECKLOG)
  NAME.LCK    the lock that keeps a second kalderon off the log
  NAME.NET    with --net: the other stations' contacts
  NAME.AUD/   with --record-audio: the contest recording (FLAC files)
  NAME.SND    with --record-audio: each contact's place in the recording
Every file written must be a plain file: a link, FIFO or device is refused.

Commands, typed into the call field and ended with Enter:
  MEM         how many more contacts fit in the log
  80M         band 80 m, as Alt-F1 (tunes the radio too)
  40M         band 40 m, as Alt-F2 (for a desktop that keeps Alt-F1/Alt-F2)
  WIPE        as Alt-F8: typed over a saved contact's call, marks it invalid
  DBASE       switch the call database on or off
  CHK         switch the partial call check while typing on or off
  LIST        the district list
  MULT        the districts worked on the current band and period
  TIME        the TIME OK? dialog: check or set the program's time and date
  TALK        with --net: a line and a frequency (kHz) to pass a multiplier
              to, shown on the other stations' screens (also Alt-K)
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
  keys F1 CQ.WAV, F2 EXCH.WAV, F3 TU.WAV, F4 MYCALL.WAV, Shift-F1..Shift-F8
  MSG5.WAV..MSG12.WAV; only Esc stops a message (other keys go into the field);
  Esc in steps: stops the message, then clears the typed call, then wipes the
  new line (Esc then F1 stops the message and calls CQ again, never Alt-F1);
  Alt-, and Alt-. make the CQ repeat's pause 1 s shorter or longer; a pop-up or
  the screen saver stops the message and the repeat
  REC1..REC12    record message 1-12 from the capture device (any key stops)
  PLAY1..PLAY12  play message 1-12 here only, without keying the radio (any
                 key stops)
Contest recording (--record-audio on): the capture device is recorded through
the run into NAME.AUD (FLAC, a file an hour, synced every 2 s); NAME.SND keeps
each contact's place in it. Near --record-limit or a full disk the oldest file
goes first, never the log; a capture device that fails is tried again.
  Alt-L          on a saved contact: play its audio here only (any key stops)
  PLAYQSON       play contact N's audio (PLAYQSO12)
  EXPORTAUDIO    each contact's audio as NAME.AUD/QSO/NNNN-CALL.flac
Voice keyer options:
)";
// Starts with a line break, because the generated list before it already ends its last line and a
// blank line is wanted between them.
constexpr const char* kUsageEnd = R"(
Options take their value as the next argument or after "=" (--rig=1), and may be
shortened to any unique beginning (--ver). Each of them can also stand in the
settings file $XDG_CONFIG_HOME/kalderon/kalderon.conf (~/.config/kalderon/ when
XDG_CONFIG_HOME is unset), one "name = value" line each (rig = 1035, cq-repeat
= 8), "#" starting a comment; an option on the command line wins over the file.

Keys:
  Enter, Tab, Space      next field, previous field, between call and number
  +                      in the district field: complete the contact
  Backspace, Del, Left, Right, Home, End   edit (Home opens the field again)
  Alt-I                  insert or overwrite (block cursor = insert)
  Up, Down, PgUp, PgDn   browse the log
  Ctrl-Home, Ctrl-End    scroll to the start or the end of the log
  Alt-B, Alt-E, Alt-4    jump to the beginning, the end, a contact number
  Alt-F1, Alt-F2         band 3.5 / 7 MHz      Alt-1..Alt-3  contest period
  Alt-Q                  with a radio: back to the band's last CQ frequency
  Alt-F8                 wipe the new line / mark a contact invalid
  Alt-S, Alt-D, Alt-P    search the log, the call database; partial call check
  Alt-F, Alt-T           correct a contact's time and date; the TIME OK? dialog
  Ins                    duplicate check of the typed call
  Alt-R                  the rate pop-up (as RATE)
  Alt-K                  talk to the other stations (as TALK)
  Alt-L                  with --record-audio: play a saved contact's audio
  Alt-H  help page       Alt-M  screen saver   Alt-X  quit (saves everything)
  Esc                    closes the help page, a dialog or a list; in a field
                         see Voice keyer
  Enter                  with --enter-sends-message on: in the call field CQ
                         (empty) or EXCH.WAV and on to the number received (a
                         call); completing a new contact plays TU.WAV

Alt keys on a terminal: Esc sent together with the letter or digit (as
terminals send Alt) is the Alt key (Esc x is Alt-X); an Esc pressed by hand and
a key after it are two keys, and Esc before F1-F4 is never Alt. Where the
desktop or console keeps Alt-F1 and Alt-F2 for itself, type 80M or 40M into
the call field (for Alt-F8, WIPE over the call). The terminal must be at least
80x25; once the log is open Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z are keys of the
logger, not signals.

Environment: TERM names the terminal; a UTF-8 locale (LANG, LC_ALL, LC_CTYPE)
shows the box characters, other locales a plain-ASCII drawing; NO_COLOR set to
any non-empty value draws the screen without colours, in normal and reverse
video.

Exit status: 0 after QUIT, --help and --version, and when the name prompt or
the header form is left; 1 when there is no usable terminal; 2 for a bad
command line or settings file line; after a fatal error ("Runtime error NNN at
PLACE.") its error number: 2 file not found, 3 path not found, 5 access denied,
101 disk full, 106 invalid number, 203 out of memory; 128 + N after signal N
(HUP, INT, QUIT, TERM; HUP also when the terminal is gone), which first saves as
QUIT does.
)";

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& parsed,
                      std::string& problem) {
  // Cleared first so that nothing from an earlier call remains. After a failure it can hold the
  // options read up to that point, so only a true result should be used.
  parsed = {};
  problem.clear();
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" counts as an operand, and so does everything after "--", which allows a word that
    // starts with a dash. Operands may stand between options; they are collected here and counted
    // after the loop.
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Help ends the parsing at once: mistakes further along the line are not reported, those
    // before it already were. The only short option there is; any other single-dash word is
    // refused below.
    if (arg == "-h") {
      parsed.action = CommandAction::Help;
      return true;
    }
    if (!arg.starts_with("--")) {
      problem = platform::Concat("unknown option '", arg, "'");
      return false;
    }
    const std::size_t equals = arg.find('=');
    // For "--rig=1" the sign is at 5, which gives the three characters "rig". Without a sign
    // equals is npos, and npos - 2 is still far beyond the end, so substr takes the whole rest.
    const std::string name = MatchLongOption(arg.substr(2, equals - 2), problem);
    if (name.empty()) return false;
    const OptionSpec* entry = FindOption(name);
    if (entry == nullptr) {  // --help or --version
      // A sign is refused even with nothing after it, as in "--help=".
      if (equals != std::string::npos) {
        problem = platform::Concat("option '--", name, "' takes no value");
        return false;
      }
      parsed.action = name == kHelp ? CommandAction::Help : CommandAction::Version;
      return true;
    }
    std::string value;
    if (equals != std::string::npos) {
      // Only the first "=" separates, so the value may contain more of them.
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value whatever it looks like, a leading dash included,
      // and the increment keeps the loop from reading it again as an option or log name.
      value = args[++i];
    }
    // Covers an option at the end of the line, "--rig=" and an empty next argument alike, so the
    // take functions can count on some text.
    if (value.empty()) {
      problem = platform::Concat("--", name, " needs a value");
      return false;
    }
    if (!parsed.values.emplace(name, OptionValue{value, 0}).second) {
      problem = platform::Concat("--", name, " is given twice");
      return false;
    }
  }
  if (operands.size() > 1) {
    problem = platform::Concat("extra operand '", operands[1], "'");
    return false;
  }
  // Taken over as typed; its length and characters are not checked here.
  if (!operands.empty()) parsed.logName = operands.front();
  return true;
}

bool ParseSettingsFile(std::string_view text, std::string_view fileName, OptionValues& values,
                       std::string& problem) {
  values.clear();
  problem.clear();
  int lineNumber = 0;
  // A line break at the end of the text does not produce one more empty line, since start then
  // equals the size. Without a final break, end is set to the size and start passes it, which ends
  // the loop too.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines and comments are skipped, so the number agrees with what an
    // editor shows.
    ++lineNumber;
    const std::string where = platform::Concat(fileName, ":", std::to_string(lineNumber), ": ");
    const std::string content = Trimmed(line);
    // Only a line whose first visible character is "#" is a comment. Further along it belongs to
    // the value, and ResolveSettings adds a hint when such a value is refused.
    if (content.empty() || content.front() == '#') continue;
    // Splits at the first "=", so a value may contain others. A line starting with "=" has an
    // empty key and is refused below as an unknown setting.
    const std::size_t equals = content.find('=');
    if (equals == std::string::npos) {
      problem = where + "'" + content + "' is not a line \"name = value\"";
      return false;
    }
    const std::string key = Trimmed(content.substr(0, equals));
    const std::string value = Trimmed(content.substr(equals + 1));
    // Names must be written out in full here; the shortening allowed on the command line does not
    // apply.
    if (FindOption(key) == nullptr) {
      problem = where + "unknown setting '" + key + "'";
      return false;
    }
    if (value.empty()) {
      problem = where + key + " needs a value";
      return false;
    }
    // emplace leaves the existing entry alone when the key is already there, so on a repeat the
    // iterator points at the first one and its line number can be named in the message.
    auto [it, added] = values.emplace(key, OptionValue{value, lineNumber});
    if (!added) {
      problem = platform::Concat(where, key, " is given twice (also on line ",
                                 std::to_string(it->second.line), ")");
      return false;
    }
  }
  return true;
}

bool ResolveSettings(const OptionValues& commandLine, const OptionValues& file,
                     std::string_view fileName, StationSettings& settings, std::string& problem) {
  // Must start empty: further down a problem that is not empty is the only sign that the rig, net
  // or results check failed.
  problem.clear();
  // A radio of one kind on the command line replaces the file's radio of the other kind.
  bool namesSerial = false, namesRigctld = false;
  // Looks at the command line alone. With --rigctld typed there, the file's rig, rig-port and
  // rig-speed are all left out below; keeping them would describe two radios at once.
  for (const auto& [name, value] : commandLine) {
    const OptionSpec* entry = FindOption(name);
    namesSerial |= entry != nullptr && entry->radio == RadioKind::Serial;
    namesRigctld |= entry != nullptr && entry->radio == RadioKind::Rigctld;
  }
  // A value of the file the command line replaces is not looked at: a bad one can be
  // overridden there.
  OptionValues values = commandLine;
  for (const auto& [name, value] : file) {
    const OptionSpec* entry = FindOption(name);
    // Skips a name the table does not know, because the lines below read the entry.
    if (entry == nullptr) continue;
    if ((namesSerial && entry->radio == RadioKind::Rigctld) ||
        (namesRigctld && entry->radio == RadioKind::Serial))
      continue;
    values.emplace(name, value);  // the command line's value stays where there is one
  }
  // Starts from the defaults of the member types, so an option given nowhere keeps its default.
  SettingsInProgress taken;
  // Goes by the table's order, not by the order typed. With several bad values the one that stands
  // first in kOptions is reported, and the rest only after it is corrected.
  for (const OptionSpec& entry : kOptions) {
    auto found = values.find(entry.name);
    if (found == values.end()) continue;
    std::string wrong = entry.take(taken, found->second.text);
    if (!wrong.empty()) {
      // The file has no comments behind a value: "8 # the pause" is the value refused.
      if (found->second.line > 0 && found->second.text.find('#') != std::string::npos)
        wrong += " (a # comment takes a line of its own)";
      // The name is put in front with its dashes because Located looks for exactly that to find
      // the line in the file.
      problem = Located(platform::Concat("--", entry.name, wrong), values, fileName);
      return false;
    }
  }
  // The rig options are judged together only now that all are in. The check names the options at
  // fault in its problem text, and Located turns the first one that came from the file into a file
  // position.
  taken.station.rig = RigSettingsFor(taken.rig, problem);
  if (!problem.empty()) {
    problem = Located(problem, values, fileName);
    return false;
  }
  // The log name is checked by the caller, which knows it.
  taken.station.net = NetSettingsFor(taken.net, true, problem);
  if (!problem.empty()) {
    problem = Located(problem, values, fileName);
    return false;
  }
  taken.station.results = ResultsSettingsFor(taken.results, problem);
  if (!problem.empty()) {
    problem = Located(problem, values, fileName);
    return false;
  }
  // The only write to the caller's settings, made after everything passed; on each failing return
  // above they are left as they were.
  settings = taken.station;
  return true;
}

bool ReadSettingsFile(const std::string& path, OptionValues& values, std::string& problem) {
  values.clear();
  // SettingsFilePath gives an empty path when there is no directory to look in. That counts as
  // having no settings, as does a file that does not exist: true with no values.
  if (path.empty()) return true;
  if (!platform::FileExists(path)) {
    const std::string kind = platform::NotAFileKind(path);
    if (kind.empty() || kind == "a symbolic link") return true;  // none, or a dangling link
    problem = path + ": is " + kind + ", not a settings file";
    return false;
  }
  std::string text;
  try {
    // The path passed FileExists, yet the read can still fail, for instance for lack of
    // permission. That becomes a problem text, so the error does not leave this function as an
    // exception.
    text = platform::ReadLinkedFile(path, "settings");
  } catch (const platform::FatalError& error) {
    problem = path + ": cannot be read (error " + std::to_string(error.code) + ")";
    return false;
  }
  // The path also serves as the file name in front of the line number in the parser's messages.
  return ParseSettingsFile(text, path, values, problem);
}

std::string SettingsFilePath(const char* xdgConfigHome, const char* home) {
  std::string base;
  // A variable that is set but empty counts as unset, so the path falls back to the home directory
  // and does not become "/kalderon/kalderon.conf".
  if (xdgConfigHome != nullptr && *xdgConfigHome != '\0') {
    base = xdgConfigHome;
  } else if (home != nullptr && *home != '\0') {
    // With a home of "/home/op" the result is "/home/op/.config/kalderon/kalderon.conf".
    base = std::string(home) + "/.config";
  } else {
    // Neither variable helps: the empty path tells ReadSettingsFile that there is no file to read.
    return {};
  }
  return base + "/kalderon/kalderon.conf";
}

std::string SynopsisText() {
  return kSynopsis;
}

std::string UsageText() {
  // The order is fixed by the texts, as each piece ends with the heading of the list that follows
  // it. The network list therefore comes before the keyer's, although the enum names Keyer first.
  return std::string(kUsageStart) + OptionLines(Group::Rig) + kUsageMiddle +
         OptionLines(Group::Net) + kUsageNet + OptionLines(Group::Keyer) + kUsageEnd;
}

std::string VersionText(std::string_view version) {
  return platform::Concat(
      "kalderon ", version,
      "\nCopyright (C) 2026 the kalderon authors\n"
      "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n");
}

}  // namespace kal::control
