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

// The longest line whose fields are read (a QSO line is some 80 characters).
inline constexpr std::size_t kMaxLineText = 1000;

// Where a field stands in its line: small, as a contest holds a million of them.
struct FieldSpan {
  uint16_t at = 0;
  uint16_t size = 0;
  std::string_view In(std::string_view line) const { return line.substr(at, size); }
};

// The fields of one readable QSO line.
struct QsoFields {
  int64_t minute = 0;  // minutes since 1970-01-01 00:00 UTC
  uint32_t kHz = 0;
  int16_t minuteOfDay = 0;  // 0..1439
  int8_t band = 0;          // kBand80 or kBand40
  FieldSpan ownCall, sentReport, sentSerial, sentDistrict;
  FieldSpan call, report, serial, district;
  FieldSpan transmitter;  // empty without the column
};

// A line that is no QSO line of this contest: why, in a few words.
struct LineProblem {
  std::string reason;
};

// Reads the fields of the line from `from`, the first character after its "QSO:" (or
// "X-QSO:") tag.
std::variant<QsoFields, LineProblem> ReadQsoFields(std::string_view line, std::size_t from);

// The band's name as the contest writes it ("80" or "40").
std::string_view BandName(int band);

// Whether two serials are the same number ("007" and "7"), or the same text when either is
// no number.
bool SameSerial(std::string_view a, std::string_view b);

}  // namespace kal::judge
