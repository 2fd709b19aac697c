/*
 * Turns the command line into board settings, or into one sentence saying what is wrong with it.
 * Arguments are first gathered into a map from option name to value, which settles unknown names,
 * missing values and repeats. Only then are the options judged together, so their order on the
 * command line does not matter: the mode is chosen, addresses are split and checked, and login
 * files are read last. Inner steps return an empty string for success, and the first problem found
 * ends the work.
 */
#include "board/board_options.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/common/concat.h"
#include "platform/files/key_file.h"

namespace kal::board {
namespace {

constexpr std::string_view kScheme = "nats://";
// Size limits handed to the key file reader: 1 KiB for a password file, 64 KiB for credentials, 1
// MiB for a CA certificate.
constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr std::size_t kMaxCredsBytes = 64 * 1024;
constexpr std::size_t kMaxCaBytes = 1024 * 1024;
// One day. The error text in Settle spells out the same number and has to change with it.
constexpr int64_t kMaxStaleSeconds = 86400;

// Options that take a value, named without their dashes. A name added here is accepted by the
// parser at once, but has no effect until Settle or TakeAccess looks it up.
constexpr std::string_view kValued[] = {"results",
                                        "listen",
                                        "final",
                                        "stale-after",
                                        "results-creds",
                                        "results-user",
                                        "results-password-file",
                                        "results-ca"};

// The whole text must be a decimal number within low and high, both included. from_chars takes no
// leading blank or sign and reports overflow, and the test of end refuses leftovers: "8080x" stops
// at the x and fails.
std::optional<uint32_t> Number(std::string_view text, uint32_t low, uint32_t high) {
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low ||
      value > high)
    return std::nullopt;
  return value;
}

// There is no '@' here, so a URL with a user and password in front of the host is refused; logins
// come through their own options.
bool IsHostChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '.' || ch == '-' || ch == '_' || ch == ':' || ch == '[' || ch == ']';
}

// nats://HOST[:PORT]/SUBJECT: the server with its port (4222 when left out) and the subject.
bool TakeUrl(const std::string& text, BoardSettings& settings) {
  if (!text.starts_with(kScheme)) return false;
  const std::size_t slash = text.find('/', kScheme.size());
  if (slash == std::string::npos) return false;
  std::string server = text.substr(0, slash);
  const std::string subject = text.substr(slash + 1);
  const std::string_view host = std::string_view(server).substr(kScheme.size());
  if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) return false;
  const std::size_t colon = host.rfind(':');
  const std::size_t bracket = host.rfind(']');
  // A colon inside brackets belongs to an IPv6 address and is not a port mark: [::1] has its last
  // colon before the bracket and gets :4222 added, while [::1]:5000 keeps its own port.
  if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) {
    server += ":4222";
  } else if (colon == 0 || !Number(host.substr(colon + 1), 1, 65535)) {
    return false;
  }
  // Dots separate words, so one at either end or two in a row would leave an empty word. Blanks,
  // controls, non-ASCII bytes and the wildcards * and > are refused too.
  const bool subjectOk = !subject.empty() && subject.front() != '.' && subject.back() != '.' &&
                         subject.find("..") == std::string::npos &&
                         std::all_of(subject.begin(), subject.end(), [](char ch) {
                           return ch > ' ' && ch < 0x7F && ch != '*' && ch != '>';
                         });
  if (!subjectOk) return false;
  // Settings are written only after every check has passed, so a refused URL leaves them as they
  // were.
  settings.url = server;
  settings.subject = subject;
  return true;
}

// ADDRESS:PORT, the address IPv4 or [IPv6].
bool TakeListen(const std::string& text, BoardSettings& settings) {
  // The last colon splits off the port, since an IPv6 address has colons of its own: [::1]:8080
  // gives ::1 and 8080. The brackets are dropped from the stored address, and [] with nothing
  // inside is refused below.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string address = text.substr(0, colon);
  if (address.front() == '[') {
    if (address.back() != ']') return false;
    address = address.substr(1, address.size() - 2);
  }
  const std::optional<uint32_t> port = Number(std::string_view(text).substr(colon + 1), 1, 65535);
  if (!port || address.empty()) return false;
  settings.address = address;
  settings.port = static_cast<uint16_t>(*port);
  return true;
}

// Reads a file into bytes and returns an empty string, or the reader's complaint with the option
// and path put in front so the user can tell which file it concerns.
std::string KeyFile(std::string_view option, const std::string& path, platform::KeyFileKind kind,
                    std::size_t maxBytes, std::string& bytes) {
  const std::string problem = platform::ReadKeyFile(path, kind, maxBytes, bytes);
  return problem.empty() ? problem : platform::Concat("--", option, ": '", path, "' ", problem);
}

// Checks which login options may stand together before it opens any file. Each later step runs
// only while problem is empty, so the first failure is the one reported.
std::string TakeAccess(const std::map<std::string, std::string>& given, BoardSettings& settings) {
  const auto has = [&](const char* name) { return given.count(name) != 0; };
  if (has("results-creds") && has("results-user"))
    return "--results-creds and --results-user are two ways to log in: give one of them";
  // Unequal means one of the pair is missing. Past this test, results-user being present
  // guarantees that at() below finds the password file.
  if (has("results-user") != has("results-password-file"))
    return "--results-user and --results-password-file go together";
  std::string bytes, problem;
  if (has("results-creds")) {
    settings.access.credsFile = given.at("results-creds");
    // The settings keep only the path; the contents read here serve to show early that the file
    // can be read.
    problem = KeyFile("results-creds", settings.access.credsFile, platform::KeyFileKind::Secret,
                      kMaxCredsBytes, bytes);
  }
  if (problem.empty() && has("results-user")) {
    problem = KeyFile("results-password-file", given.at("results-password-file"),
                      platform::KeyFileKind::Secret, kMaxPasswordBytes, bytes);
    settings.access.user = given.at("results-user");
    // Only the first line counts, with either kind of line ending: "abc\r\n" gives abc. Without a
    // line end the whole file is the password.
    settings.access.password = bytes.substr(0, bytes.find_first_of("\r\n"));
    // Overwrites the buffer once the password has been copied out; the same buffer is used again
    // for the CA file.
    std::fill(bytes.begin(), bytes.end(), '\0');
    if (problem.empty() && settings.access.password.empty())
      problem = "--results-password-file: the file holds no password on its first line";
  }
  if (problem.empty() && has("results-ca")) {
    settings.access.caFile = given.at("results-ca");
    problem = KeyFile("results-ca", settings.access.caFile, platform::KeyFileKind::Public,
                      kMaxCaBytes, bytes);
    if (problem.empty()) {
      // Runs after the login fields are filled in, as it is given the whole access record. Its
      // message is cut at the first colon and the option's name put in place of what stood before.
      const std::string wrong = platform::NatsAccessProblem(settings.access);
      if (!wrong.empty()) problem = "--results-ca" + wrong.substr(wrong.find(':'));
    }
  }
  return problem;
}

std::string Settle(const std::map<std::string, std::string>& given, BoardSettings& settings) {
  const bool live = given.count("results") != 0, final = given.count("final") != 0;
  // Equal covers both wrong cases, neither given and both given.
  if (live == final) return "give either --results URL (live) or --final DIR (after the contest)";
  if (live && !TakeUrl(given.at("results"), settings))
    return "--results: '" + given.at("results") +
           "' is not nats://HOST[:PORT]/SUBJECT (words joined by '.', no '*' or '>')";
  if (final) {
    settings.finalDirectory = given.at("final");
    // The password file needs no entry: with results-user it is refused through that name, and
    // alone it fails the pair test in TakeAccess.
    for (const char* option : {"results-creds", "results-user", "results-ca", "stale-after"}) {
      if (given.count(option) != 0) return platform::Concat("--", option, " goes with --results");
    }
  }
  if (given.count("listen") != 0 && !TakeListen(given.at("listen"), settings))
    return "--listen: '" + given.at("listen") +
           "' is not ADDRESS:PORT (127.0.0.1:8080, [::1]:8080)";
  if (given.count("stale-after") != 0) {
    const auto seconds = Number(given.at("stale-after"), 1, kMaxStaleSeconds);
    if (!seconds) return "--stale-after takes seconds from 1 to 86400";
    settings.staleSeconds = *seconds;
  }
  return TakeAccess(given, settings);
}

}  // namespace

// Returns settings, or nothing with the reason in problem. Help and version return as soon as they
// are met, without the check for a mode, but a bad argument in front of them is still reported
// first.
std::optional<BoardSettings> ParseBoardArguments(const std::vector<std::string>& arguments,
                                                 std::string& problem) {
  BoardSettings settings;
  std::map<std::string, std::string> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "--version") {
      (argument == "--help" ? settings.help : settings.version) = true;
      return settings;
    }
    const std::size_t equals = argument.find('=');
    // Cuts off the two dashes and stops at the first '=': in --final=out that sign is at 7, so
    // five characters from 2 give final. Later '=' signs stay in the value.
    const std::string name =
        argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const bool known = argument.starts_with("--") &&
                       std::find(std::begin(kValued), std::end(kValued), name) != std::end(kValued);
    if (!known) {
      problem = "unknown option or operand '" + argument + "'";
      return std::nullopt;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // Takes the next argument as the value and moves the loop past it, whatever it begins with.
      value = arguments[++i];
    }
    // Catches both "--final=" and an option that ends the line, so no value in the map is empty
    // and later code need not test for it.
    if (value.empty()) {
      problem = "--" + name + " needs a value";
      return std::nullopt;
    }
    // emplace leaves an existing entry alone and reports false, which is how a repeat is noticed,
    // even with the same value.
    if (!given.emplace(name, value).second) {
      problem = "--" + name + " is given twice";
      return std::nullopt;
    }
  }
  problem = Settle(given, settings);
  if (!problem.empty()) return std::nullopt;
  return settings;
}

// A raw string, printed with its line breaks and indents as typed. Options and limits are repeated
// here by hand, so a change to kValued or to a default needs one here too.
std::string BoardUsage() {
  return R"(Usage: kalderon-board --results nats://HOST[:PORT]/SUBJECT [--listen ADDRESS:PORT]
                      [--stale-after SECONDS]
                      [--results-creds FILE |
                       --results-user NAME --results-password-file FILE]
                      [--results-ca FILE]
       kalderon-board --final DIR [--listen ADDRESS:PORT]
       kalderon-board --help | --version

The sponsor's live scoreboard of the KALDERON contest: a web page (and its JSON
at /scores.json) with every entrant's claimed score as the stations publish it
with kalderon --results, ranked within its category, updating by itself.

  --results URL          the NATS server and subject the stations publish on;
                         the board takes SUBJECT.> (and, at each connection,
                         what a stream on the server kept of each entrant)
  --listen ADDRESS:PORT  where the page is served (default 127.0.0.1:8080)
  --stale-after SECONDS  mark an entrant not heard for this long (default 240:
                         two of its reports)
  --results-creds FILE   a NATS credentials file to log in with
  --results-user NAME    a user to log in as, with --results-password-file
  --results-password-file FILE  the file whose first line is the password
  --results-ca FILE      the CA certificate (PEM) of the server; turns TLS on
  --final DIR            after the contest: the checked results kalderon-judge
                         wrote into DIR, beside the claimed scores
  --help                 this text
  --version              the version

It writes no file. Ctrl-C (SIGINT) or SIGTERM ends it.
)";
}

}  // namespace kal::board
