#pragma once
// The logger's own reading of the UTC clock, for tests that check the time stamps it writes:
// 65535 ticks to the hour and 1092 to the minute, minute 60 shown as 59.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace kal::e2e {

struct Stamp {
  std::string date, time;  // DDMMYY, HHMM
};

inline Stamp StampAt(std::chrono::system_clock::time_point at) {
  auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char date[16];
  std::strftime(date, sizeof date, "%d%m%y", &utc);
  int64_t microsOfDay = micros % (86'400LL * 1'000'000);
  int64_t ticks = microsOfDay * 65535 / (3600LL * 1'000'000);
  int h = static_cast<int>(ticks / 65535);
  int m = std::min(static_cast<int>((ticks % 65535) / 1092), 59);
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d", h % 100, m % 100);
  return {date, time};
}

inline Stamp StampNow() {
  return StampAt(std::chrono::system_clock::now());
}

}  // namespace kal::e2e
