#pragma once
// The command-line options of multi-operator logging: --net URL[,URL...] --station ID, the
// NATS server (or the servers of one cluster) the stations share and this station's
// transmitter ID.
#include <optional>
#include <string>
#include <string_view>

namespace kal::control {

struct NetArguments {
  std::optional<std::string> url, station;
};

struct NetSettings {
  std::string url;      // nats://host:port, or several of them comma-separated
  std::string station;  // one or two letters or digits, upper case
};

bool IsNetOption(std::string_view argument);
// Takes the value of one option; "" or what is wrong with it.
std::string TakeNetOption(NetArguments& arguments, std::string_view option, std::string_view value);
// The link the options ask for (none without them), or what is wrong in `problem`.
// `hasLogName`: a log name was given on the command line, which the link needs.
std::optional<NetSettings> NetSettingsFor(const NetArguments& arguments, bool hasLogName,
                                          std::string& problem);

}  // namespace kal::control
