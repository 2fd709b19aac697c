#pragma once
// The command-line options of multi-operator logging: --net URL[,URL...] --station ID, the
// NATS server (or the servers of one cluster) the stations share and this station's
// transmitter ID, and how it logs in to the server (--net-creds, or --net-user with
// --net-password-file) and checks it (--net-ca).
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/nats_station_link.h"

namespace kal::control {

struct NetArguments {
  std::optional<std::string> url, station;
  // --net-creds FILE, --net-user NAME, --net-password-file FILE, --net-ca FILE
  std::optional<std::string> creds = std::nullopt, user = std::nullopt, passwordFile = std::nullopt,
                             ca = std::nullopt;
};

struct NetSettings {
  std::string url;                   // nats://host:port, or several of them comma-separated
  std::string station;               // one or two letters or digits, upper case
  platform::NatsAccess access = {};  // the password read from its file, never printed
};

// --results: the sponsor's server and the subject it names; the station publishes its claimed
// score on SUBJECT.CALL (the contest call).
struct ResultsSettings {
  std::string url;                   // nats://host:port
  std::string subject;               // tokens joined by '.', no wildcard
  platform::NatsAccess access = {};  // --results-creds, -user, -password-file, -ca
};

// --results URL and its logins, as the command line gives them (url and station unused).
struct ResultsArguments {
  std::optional<std::string> url;
  NetArguments access;
};

// The link the options ask for (none without them), or what is wrong in `problem`.
// `hasLogName`: a log name was given on the command line, which the link needs.
std::optional<NetSettings> NetSettingsFor(const NetArguments& arguments, bool hasLogName,
                                          std::string& problem);
// The publication `--results URL` asks for (none without it), or what is wrong in `problem`.
std::optional<ResultsSettings> ResultsSettingsFor(const ResultsArguments& arguments,
                                                  std::string& problem);
// The subject of a station's claimed score: the sponsor's subject and the contest call, each
// character a subject cannot hold ('.', '*', '>', blanks, controls) as '_'.
std::string ResultsSubject(std::string_view subject, std::string_view call);

}  // namespace kal::control
