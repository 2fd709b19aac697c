#pragma once
// One entrant's claimed score as a station publishes it, read from the wire and checked like
// a file: each field the board shows has its kind, its size and its range; fields it does
// not know are skipped (a newer station may send more), and those a station before them did
// not send (category, operators, transmitters) are empty or 1.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kal::board {

inline constexpr std::size_t kMaxMessageBytes = 16 * 1024;
// The header's call holds 35 characters, each up to 3 bytes in UTF-8.
inline constexpr std::size_t kMaxCallBytes = 128;
inline constexpr std::size_t kMaxCategoryBytes = 64;
inline constexpr std::size_t kMaxOperatorsBytes = 256;
inline constexpr uint32_t kMaxTransmitters = 99;
inline constexpr uint32_t kMaxCount = 1'000'000'000;
inline constexpr std::size_t kReportPeriods = 3;
inline constexpr std::array<std::string_view, 2> kReportBands = {"80", "40"};

struct CountLine {
  uint32_t qsos = 0, points = 0, multipliers = 0;
};

struct PeriodLine {
  CountLine total;
  std::array<CountLine, kReportBands.size()> bands{};
};

struct ScoreReport {
  std::string call, station, time;  // UTF-8 as sent; time YYYY-MM-DDTHH:MM:SSZ
  std::string category, operators;
  uint32_t transmitters = 1;
  CountLine total;
  uint32_t score = 0;
  std::array<PeriodLine, kReportPeriods> periods{};
};

// The report, or nothing when the text is not one (malformed, a field out of range, a period
// or band missing or twice).
std::optional<ScoreReport> ReadScoreReport(std::string_view text);

}  // namespace kal::board
