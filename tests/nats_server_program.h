#pragma once
// Where the tests find nats-server: on PATH, else where Debian installs it (/usr/sbin, which
// an ordinary user's PATH leaves out), else /usr/local/sbin.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace kal::test {

inline std::string NatsServerProgram() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    const std::string candidate = dir + "/nats-server";
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  for (const char* fallback : {"/usr/sbin/nats-server", "/usr/local/sbin/nats-server"})
    if (access(fallback, X_OK) == 0) return fallback;
  return "nats-server";
}

}  // namespace kal::test
