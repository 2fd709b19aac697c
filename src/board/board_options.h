#pragma once
// kalderon-board's command line: the live board (--results URL, with the sponsor's login if
// its server wants one) or the final results (--final DIR), and where it listens.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/nats_station_link.h"

namespace kal::board {

inline constexpr const char* kDefaultListen = "127.0.0.1:8080";

struct BoardSettings {
  bool help = false, version = false;
  std::string url;      // nats://host:port
  std::string subject;  // the sponsor's subject, without ".>"
  std::string finalDirectory;
  std::string address = "127.0.0.1";
  uint16_t port = 8080;
  int64_t staleSeconds = 240;
  platform::NatsAccess access;
};

// The settings, or nothing with what is wrong in `problem`.
std::optional<BoardSettings> ParseBoardArguments(const std::vector<std::string>& arguments,
                                                 std::string& problem);
std::string BoardUsage();

}  // namespace kal::board
