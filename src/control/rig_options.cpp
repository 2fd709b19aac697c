/*
 * Turns the text of the rig options into one checked RigSettings, or into a message saying which
 * option is wrong. RigSettingsFor takes one of two routes: a rigctld address, split and rebuilt by
 * RigctldAddress, or a model number with an optional port and speed. Both routes end in the
 * platform's own checks of the settings. An empty result with an empty problem means that no radio
 * was asked for, so callers must look at both.
 */
#include "control/rig_options.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace kal::control {
namespace {

// Being a number is not enough for --rig-speed: 12345 parses but is refused because it is not
// listed here.
constexpr std::array<int, 13> kSerialSpeeds = {300,   1200,  2400,  4800,   9600,   14400, 19200,
                                               28800, 38400, 57600, 115200, 230400, 460800};

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits, with at most a leading minus: "9600x" stops early at the x, and
  // a number too large for int sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

// HOST[:PORT] or [IPV6]:PORT; the port defaults to rigctld's own.
std::optional<std::string> RigctldAddress(std::string_view text, std::string& problem) {
  std::string_view host = text;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      problem = "--rigctld: '" + std::string(text) + "' lacks the closing ']'";
      return {};
    }
    // The brackets stay part of the host, so the colons inside an IPv6 address are never taken for
    // the port's: "[::1]:4533" gives host "[::1]" and port "4533".
    host = text.substr(0, close + 1);
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') {
      problem = "--rigctld: '" + std::string(text) + "' is not HOST[:PORT]";
      return {};
    }
    if (!rest.empty()) port = rest.substr(1);
  } else if (std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (host.empty() || host == "[]") {
    problem = "--rigctld: '" + std::string(text) + "' names no host";
    return {};
  }
  int portNumber = platform::kDefaultRigctldPort;
  // A trailing colon with nothing after it, as in "radio:", is refused rather than given the
  // default port. The host check above has already returned for empty text, which back() needs.
  if (!port.empty() || text.back() == ':') {
    auto number = WholeNumber(port);
    if (!number || *number < 1 || *number > 65535) {
      problem = "--rigctld: the port of '" + std::string(text) + "' must be a number 1-65535";
      return {};
    }
    portNumber = *number;
  }
  return std::string(host) + ":" + std::to_string(portNumber);
}

}  // namespace

std::optional<platform::RigSettings> RigSettingsFor(const RigArguments& arguments,
                                                    std::string& problem) {
  problem.clear();
  if (arguments.rigctld) {
    if (arguments.model || arguments.port || arguments.speed) {
      problem = "--rigctld cannot be combined with --rig, --rig-port or --rig-speed";
      return {};
    }
    auto address = RigctldAddress(*arguments.rigctld, problem);
    if (!address) return {};
    platform::RigSettings settings{platform::kRigctldModel, *address, 0};
    problem = platform::RigSettingsProblem(settings);
    // The port is checked only when the settings passed, so the first problem found is the one
    // reported.
    if (problem.empty()) problem = platform::RigPortProblem(settings);
    if (!problem.empty()) {
      problem = "--rigctld: " + problem;
      return {};
    }
    return settings;
  }
  if (!arguments.model) {
    if (arguments.port || arguments.speed) problem = "--rig-port and --rig-speed need --rig MODEL";
    return {};
  }
  platform::RigSettings settings;
  auto model = WholeNumber(*arguments.model);
  // WholeNumber lets a minus sign through, so "-5" is caught by the range test.
  if (!model || *model <= 0) {
    problem = "--rig: '" + *arguments.model + "' is not a hamlib model number (rigctl -l)";
    return {};
  }
  settings.model = *model;
  if (arguments.port) settings.port = *arguments.port;
  if (arguments.speed) {
    auto speed = WholeNumber(*arguments.speed);
    if (!speed ||
        std::find(kSerialSpeeds.begin(), kSerialSpeeds.end(), *speed) == kSerialSpeeds.end()) {
      problem = "--rig-speed: '" + *arguments.speed + "' is not a serial speed (e.g. 9600, 38400)";
      return {};
    }
    settings.speed = *speed;
  }
  problem = platform::RigSettingsProblem(settings);
  if (!problem.empty()) {
    problem = "--rig: " + problem;
    return {};
  }
  // Checked apart from the settings so that the message names --rig-port instead of --rig.
  problem = platform::RigPortProblem(settings);
  if (!problem.empty()) {
    problem = "--rig-port: " + problem;
    return {};
  }
  return settings;
}

}  // namespace kal::control
