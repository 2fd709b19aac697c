#include "control/net_options.h"

#include <algorithm>
#include <charconv>

#include "console/console.h"
#include "core/station_contacts.h"
#include "platform/concat.h"

namespace kal::control {
namespace {

constexpr std::string_view kScheme = "nats://";
constexpr int kDefaultNatsPort = 4222;

bool IsHostChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '.' || ch == '-' || ch == '_' || ch == ':' || ch == '[' || ch == ']';
}

// nats://HOST[:PORT], the port 1-65535 (4222 when left out).
std::string UrlProblem(std::string_view url) {
  const std::string what = platform::Concat("--net: '", url, "' ");
  if (!url.starts_with(kScheme)) return what + "is not nats://HOST[:PORT]";
  std::string_view rest = url.substr(kScheme.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), IsHostChar))
    return what + "is not nats://HOST[:PORT]";
  std::size_t colon = rest.rfind(':');
  std::size_t bracket = rest.rfind(']');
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

}  // namespace

bool IsNetOption(std::string_view argument) {
  return argument == "--net" || argument == "--station";
}

std::string TakeNetOption(NetArguments& arguments, std::string_view option,
                          std::string_view value) {
  std::optional<std::string>* slot = option == "--net" ? &arguments.url : &arguments.station;
  if (value.empty()) return platform::Concat(option, " needs a value");
  if (*slot) return platform::Concat(option, " is given twice");
  *slot = std::string(value);
  return {};
}

std::optional<NetSettings> NetSettingsFor(const NetArguments& arguments, bool hasLogName,
                                          std::string& problem) {
  problem.clear();
  if (!arguments.url && !arguments.station) return {};
  if (!arguments.url || !arguments.station) {
    problem = "--net URL and --station ID go together";
    return {};
  }
  NetSettings settings{"", console::UpperCase(*arguments.station)};
  // Several servers of one cluster, comma-separated: each checked and given its port.
  std::string_view urls = *arguments.url;
  for (;;) {
    const std::size_t comma = urls.find(',');
    std::string url(urls.substr(0, comma));
    problem = UrlProblem(url);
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
  return settings;
}

}  // namespace kal::control
