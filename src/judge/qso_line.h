#pragma once
// One QSO line of a submitted Cabrillo log, as the contest's robot reads it: frequency, mode,
// date, time, own call, report, serial and district sent, the other's call, report, serial
// and district received, and an optional transmitter column.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kal::judge {

inline constexpr int kBand80 = 1;
inline constexpr int kBand40 = 2;
// The most characters a call, a serial or a district may have on a line.
inline constexpr std::size_t kMaxCallText = 14;
inline constexpr std::size_t kMaxSerialText = 6;
inline constexpr std::size_t kMaxDistrictText = 6;

// The fields of one readable QSO line; the texts are views into the line.
struct QsoFields {
  uint32_t kHz = 0;
  int band = 0;         // kBand80 or kBand40
  int64_t minute = 0;   // minutes since 1970-01-01 00:00 UTC
  int minuteOfDay = 0;  // 0..1439
  std::string_view ownCall, sentReport, sentSerial, sentDistrict;
  std::string_view call, report, serial, district;
  std::string_view transmitter;  // empty without the column
};

// A line that is no QSO line of this contest: why, in a few words.
struct LineProblem {
  std::string reason;
};

// Reads the text after the "QSO:" (or "X-QSO:") tag.
std::variant<QsoFields, LineProblem> ReadQsoFields(std::string_view text);

// The band's name as the contest writes it ("80" or "40").
std::string_view BandName(int band);

// Whether two serials are the same number ("007" and "7"), or the same text when either is
// no number.
bool SameSerial(std::string_view a, std::string_view b);

}  // namespace kal::judge
