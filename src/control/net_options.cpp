/*
 * Turns the network options into checked settings, or into a message that says what is wrong.
 * NetSettingsFor and ResultsSettingsFor check the addresses, write out the default port and leave
 * the logins to AccessFor, which opens the key files after the other checks have passed. Problems
 * travel as text: an empty string means a check passed, and the first problem found ends the work.
 * Both entry points clear `problem` at the start, so no settings and no problem means the feature
 * was not asked for, while no settings with a problem means the options were refused.
 */
#include "control/net_options.h"

#include <algorithm>
#include <charconv>

#include "console/console.h"
#include "core/station_contacts.h"
#include "output/claimed_score_text.h"
#include "platform/common/concat.h"
#include "platform/files/key_file.h"

namespace kal::control {
namespace {

constexpr std::string_view kScheme = "nats://";
constexpr int kDefaultNatsPort = 4222;
constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr std::size_t kMaxCredsBytes = 64 * 1024;
constexpr std::size_t kMaxCaBytes = 1024 * 1024;

// Colons and brackets are let through for ports and for IPv6 addresses such as [::1]. A comma, '@'
// or '/' is not, so a login written into the URL or a path after the host is refused.
bool IsHostChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '.' || ch == '-' || ch == '_' || ch == ':' || ch == '[' || ch == ']';
}

// nats://HOST[:PORT], the port 1-65535 (4222 when left out).
std::string UrlProblem(std::string_view url) {
  const std::string what = platform::Concat("--net: '", url, "' ");
  if (!url.starts_with(kScheme)) return what + "is not nats://HOST[:PORT]";
  std::string_view rest = url.substr(kScheme.size());
  // One closing slash is accepted here but stays in the caller's string, which has to drop it
  // before a port is added.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), IsHostChar))
    return what + "is not nats://HOST[:PORT]";
  std::size_t colon = rest.rfind(':');
  std::size_t bracket = rest.rfind(']');
  // A last colon inside the brackets is part of the address: in [::1] the colon is at 2 and the
  // bracket at 4, so no port was given, while in [::1]:4222 the colon at 5 follows the bracket and
  // starts one.
  if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket))
    return {};
  std::string_view host = rest.substr(0, colon), port = rest.substr(colon + 1);
  int number = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (host.empty()) return what + "names no host";
  if (ec != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535)
    return what + "has a port that is not a number 1-65535";
  return {};
}

// The sponsor's subject: tokens of printable characters joined by '.', none a wildcard.
bool IsPublishSubject(std::string_view subject) {
  if (subject.empty() || subject.front() == '.' || subject.back() == '.') return false;
  if (subject.find("..") != std::string_view::npos) return false;
  // Bytes above 0x7F fail whether char is signed (they are negative) or unsigned (they are too
  // large).
  return std::all_of(subject.begin(), subject.end(),
                     [](char ch) { return ch > ' ' && ch < 0x7F && ch != '*' && ch != '>'; });
}

// The problem of a file an access option names: the option and the file, then what is wrong.
// The password file's name is not repeated when there is no such file: it may be the password
// itself, typed where the file's name belongs.
std::string KeyFileProblem(std::string_view option, const std::string& path,
                           platform::KeyFileKind kind, std::size_t maxBytes, std::string& bytes) {
  const std::string problem = platform::ReadKeyFile(path, kind, maxBytes, bytes);
  if (problem.empty()) return {};
  if (option.ends_with("-password-file") && problem == platform::kKeyFileMissing) {
    return platform::Concat(option,
                            ": no such file (it names the file that holds the password, "
                            "never the password itself)");
  }
  return platform::Concat(option, ": '", path, "' ", problem);
}

// How the station logs in and checks the server, the password read from its file; or what is
// wrong in `problem`. `prefix`: the options' common start, "--net" or "--results".
platform::NatsAccess AccessFor(const NetArguments& arguments, std::string_view prefix,
                               std::string& problem) {
  platform::NatsAccess access;
  const std::string creds = platform::Concat(prefix, "-creds"),
                    user = platform::Concat(prefix, "-user"),
                    passwordFile = platform::Concat(prefix, "-password-file"),
                    ca = platform::Concat(prefix, "-ca");
  // How the options combine is settled before a file is opened, so a wrong combination is reported
  // ahead of a file that cannot be read.
  if (arguments.creds && arguments.user) {
    problem = platform::Concat(creds, " and ", user, " are two ways to log in: give one of them");
    return access;
  }
  if (arguments.user && !arguments.passwordFile) {
    problem = platform::Concat(user, " needs ", passwordFile,
                               " FILE (a password is never given on the "
                               "command line or in the settings)");
    return access;
  }
  // This also catches a password file given beside a creds file, since there is no user name then.
  if (arguments.passwordFile && !arguments.user) {
    problem = platform::Concat(passwordFile, " needs ", user, " NAME");
    return access;
  }
  std::string bytes;
  if (arguments.creds) {
    // The contents are read only as a check: the path is what is handed on, whereas the password
    // below is handed on as text.
    problem = KeyFileProblem(creds, *arguments.creds, platform::KeyFileKind::Secret, kMaxCredsBytes,
                             bytes);
    if (!problem.empty()) return access;
    access.credsFile = *arguments.creds;
  }
  if (arguments.user) {
    problem = KeyFileProblem(passwordFile, *arguments.passwordFile, platform::KeyFileKind::Secret,
                             kMaxPasswordBytes, bytes);
    if (!problem.empty()) return access;
    // The password is the file's first line.
    access.password = bytes.substr(0, bytes.find_first_of("\r\n"));
    std::fill(bytes.begin(), bytes.end(), '\0');
    if (access.password.empty()) {
      problem = platform::Concat(passwordFile, ": '", *arguments.passwordFile,
                                 "' holds no password on its first line");
      return access;
    }
    // Filled in after the password, so the access returned names a user only together with a
    // password that is not empty.
    access.user = *arguments.user;
  }
  if (arguments.ca) {
    problem = KeyFileProblem(ca, *arguments.ca, platform::KeyFileKind::Public, kMaxCaBytes, bytes);
    if (!problem.empty()) return access;
    access.caFile = *arguments.ca;
  }
  const std::string wrong = platform::NatsAccessProblem(access);
  // The text before the message's first ':' gives way to this caller's own -ca option, so one
  // check serves both prefixes.
  if (!wrong.empty()) problem = ca + wrong.substr(wrong.find(':'));
  return access;
}

}  // namespace

std::optional<NetSettings> NetSettingsFor(const NetArguments& arguments, bool hasLogName,
                                          std::string& problem) {
  problem.clear();
  if (!arguments.url && !arguments.station) return {};
  if (!arguments.url || !arguments.station) {
    problem = "--net URL and --station ID go together";
    return {};
  }
  // The ID is put in upper case before it is checked and kept, so r and R are the same station;
  // the error message still quotes it as typed.
  NetSettings settings{"", console::UpperCase(*arguments.station)};
  // Several servers of one cluster, comma-separated: each checked and given its port.
  std::string_view urls = *arguments.url;
  for (;;) {
    const std::size_t comma = urls.find(',');
    std::string url(urls.substr(0, comma));
    problem = UrlProblem(url);
    // An empty piece, from a doubled or trailing comma, is refused here too, so url.back() below
    // has a character to look at.
    if (!problem.empty()) return {};
    if (url.back() == '/') url.pop_back();
    const std::size_t colon = url.rfind(':');
    if (colon < kScheme.size() || url.back() == ']') {
      url.append(":").append(std::to_string(kDefaultNatsPort));
    }
    settings.url += (settings.url.empty() ? "" : ",") + url;
    if (comma == std::string_view::npos) break;
    urls.remove_prefix(comma + 1);
  }
  if (!core::IsStationId(settings.station)) {
    problem =
        platform::Concat("--station: '", *arguments.station,
                         "' is not a transmitter ID: one or two letters or digits (1, 2, R, M)");
    return {};
  }
  if (!hasLogName) {
    problem = "--net needs the log name on the command line";
    return {};
  }
  settings.access = AccessFor(arguments, "--net", problem);
  if (!problem.empty()) return {};
  return settings;
}

}  // namespace kal::control

namespace kal::control {

std::optional<ResultsSettings> ResultsSettingsFor(const ResultsArguments& arguments,
                                                  std::string& problem) {
  problem.clear();
  if (!arguments.url) {
    // A login without a URL is reported instead of being silently ignored.
    if (arguments.access.creds || arguments.access.user || arguments.access.passwordFile ||
        arguments.access.ca)
      problem = "the --results-* logins go with --results URL";
    return {};
  }
  const std::string& url = *arguments.url;
  const std::size_t slash =
      url.starts_with(kScheme) ? url.find('/', kScheme.size()) : std::string::npos;
  const std::string server = url.substr(0, slash);
  const std::string subject = slash == std::string::npos ? "" : url.substr(slash + 1);
  // Without a slash the subject is empty and fails here, so a subject is required. A comma fails
  // the host check, so unlike --net this option takes a single server.
  if (!UrlProblem(server).empty() || !IsPublishSubject(subject)) {
    problem = platform::Concat("--results: '", url,
                               "' is not nats://HOST[:PORT]/SUBJECT (the subject the sponsor "
                               "names: words joined by '.', no '*' or '>')");
    return {};
  }
  ResultsSettings settings{server, subject};
  const std::size_t colon = settings.url.rfind(':');
  if (colon < kScheme.size() || settings.url.back() == ']') {
    settings.url.append(":").append(std::to_string(kDefaultNatsPort));
  }
  settings.access = AccessFor(arguments.access, "--results", problem);
  if (!problem.empty()) return {};
  return settings;
}

// The call's token goes last, after the sponsor's subject. A subject that passed IsPublishSubject
// does not end in '.', so the join leaves no empty token between them.
std::string ResultsSubject(std::string_view subject, std::string_view call) {
  return platform::Concat(subject, ".", output::ClaimSubjectToken(call));
}

}  // namespace kal::control
