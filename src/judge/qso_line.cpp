/*
 * Reads one contact line into QsoFields, or into a LineProblem that names the first fault found.
 * ReadQsoFields splits the line into words, checks and converts frequency, mode, date and time,
 * and hands over to Exchange for the calls, reports, serials and districts. These text fields are
 * kept as positions in the line, not as copies, so a caller needs the same line text to read them
 * back.
 */
#include "judge/qso_line.h"

#include <algorithm>
#include <array>

#include "core/call_sign.h"

namespace kal::judge {
namespace {

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The number of an all-digit text of at most nine digits.
int64_t Number(std::string_view s) {
  int64_t n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Splits at blanks and tabs into at most `fields.size()` words; returns how many there were
// (one more than fields.size() when more follow).
std::size_t SplitWords(std::string_view text, std::array<std::string_view, 13>& fields) {
  std::size_t count = 0, pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos == text.size()) break;
    std::size_t end = pos;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    // A fourteenth word makes the result 14 without being stored, which lets the caller tell too
    // many fields from a full set.
    if (count == fields.size()) return count + 1;
    fields[count++] = text.substr(pos, end - pos);
    pos = end;
  }
  return count;
}

int BandOfKhz(int64_t kHz) {
  if (kHz >= 3500 && kHz <= 4000) return kBand80;
  if (kHz >= 7000 && kHz <= 7300) return kBand40;
  return 0;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so a leap day comes last and January and February belong to the
  // year before. 1970-01-01 becomes year 1969 with era 4, yoe 369 and doy 306; doe is then 135080,
  // and 584388 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The day of a YYYY-MM-DD date, or -1.
int64_t DayOfDate(std::string_view d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return -1;
  std::string_view y = d.substr(0, 4), m = d.substr(5, 2), day = d.substr(8, 2);
  if (!AllDigits(y) || !AllDigits(m) || !AllDigits(day)) return -1;
  // February has 29 days here; the leap-year test below refuses the 29th in other years.
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int64_t year = Number(y), month = Number(m), dd = Number(day);
  if (year < 1900 || month < 1 || month > 12 || dd < 1) return -1;
  if (dd > kDays[static_cast<std::size_t>(month - 1)]) return -1;
  if (month == 2 && dd == 29 && !IsLeap(year)) return -1;
  return DaysFromCivil(year, month, dd);
}

// Gives -1 for a text that is no time. Unlike the end of a period on the command line, 2400 is
// refused, so 2359 gives the highest result, 1439.
int MinuteOfDay(std::string_view t) {
  if (t.size() != 4 || !AllDigits(t)) return -1;
  const int h = static_cast<int>(Number(t.substr(0, 2))), m = static_cast<int>(Number(t.substr(2)));
  return h < 24 && m < 60 ? h * 60 + m : -1;
}

bool IsCall(std::string_view call) {
  return call.size() <= kMaxCallText && core::CouldBeCallSign(call);
}

// A serial: digits, or "-" for none.
bool IsSerial(std::string_view s) {
  return s == "-" || (AllDigits(s) && s.size() <= kMaxSerialText);
}

// A district: letters and digits, or "-" for none ("--" marks a contact the logger dropped).
bool IsDistrict(std::string_view s) {
  if (s == "-" || s == "--") return true;
  if (s.empty() || s.size() > kMaxDistrictText) return false;
  for (char c : s) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool IsReport(std::string_view s) {
  return s == "-" || (AllDigits(s) && s.size() <= 3);
}

LineProblem Problem(std::string reason) {
  return LineProblem{std::move(reason)};
}

// The order of the words on the line, used as indices into the split fields, so it must match the
// line's layout. kTransmitter is 12, the thirteenth word, which a line may lack.
enum Field {
  kFreq,
  kMode,
  kDate,
  kTime,
  kOwnCall,
  kSentReport,
  kSentSerial,
  kSentDistrict,
  kCall,
  kReport,
  kSerial,
  kDistrict,
  kTransmitter
};

// The field must be a view into line, since the offset is a pointer difference. Both numbers are
// narrowed to 16 bits, so kMaxLineText must not exceed 65535.
FieldSpan SpanOf(std::string_view line, std::string_view field) {
  return {static_cast<uint16_t>(field.data() - line.data()), static_cast<uint16_t>(field.size())};
}

// The exchange fields: calls, reports, serials and districts.
std::variant<QsoFields, LineProblem> Exchange(std::string_view line,
                                              const std::array<std::string_view, 13>& f,
                                              QsoFields q) {
  if (!IsCall(f[kOwnCall])) return Problem("sent call " + std::string(f[kOwnCall]) + " is no call");
  if (!IsCall(f[kCall])) return Problem("call " + std::string(f[kCall]) + " is no call");
  if (!IsReport(f[kSentReport]) || !IsReport(f[kReport])) return Problem("a report is no report");
  if (!IsSerial(f[kSentSerial]) || !IsSerial(f[kSerial])) return Problem("a serial is no number");
  if (!IsDistrict(f[kSentDistrict]) || !IsDistrict(f[kDistrict])) {
    return Problem("a district is no district");
  }
  q.ownCall = SpanOf(line, f[kOwnCall]);
  q.sentReport = SpanOf(line, f[kSentReport]);
  q.sentSerial = SpanOf(line, f[kSentSerial]);
  q.sentDistrict = SpanOf(line, f[kSentDistrict]);
  q.call = SpanOf(line, f[kCall]);
  q.report = SpanOf(line, f[kReport]);
  q.serial = SpanOf(line, f[kSerial]);
  q.district = SpanOf(line, f[kDistrict]);
  return q;
}

}  // namespace

std::variant<QsoFields, LineProblem> ReadQsoFields(std::string_view line, std::size_t from) {
  if (line.size() > kMaxLineText) return Problem("the line is too long");
  std::array<std::string_view, 13> f{};
  // substr throws when its start lies past the end, so from is capped; a line shorter than from
  // then gives 0 words and the problem of too few fields.
  const std::size_t count = SplitWords(line.substr(std::min(from, line.size())), f);
  if (count < 12) return Problem("too few fields (" + std::to_string(count) + " of 12)");
  if (count > 13) return Problem("too many fields");
  QsoFields q;
  // Nine digits reach 999999999 at most, which fits the 32 bits of kHz.
  if (!AllDigits(f[kFreq]) || f[kFreq].size() > 9) {
    return Problem("frequency " + std::string(f[kFreq]) + " is no number");
  }
  q.kHz = static_cast<uint32_t>(Number(f[kFreq]));
  q.band = static_cast<int8_t>(BandOfKhz(q.kHz));
  if (q.band == 0) return Problem(std::string(f[kFreq]) + " kHz is on no band of the contest");
  if (f[kMode] != "PH" && f[kMode] != "SSB") {
    return Problem("mode " + std::string(f[kMode]) + " is not the contest's (PH)");
  }
  const int64_t day = DayOfDate(f[kDate]);
  if (day < 0) return Problem("date " + std::string(f[kDate]) + " is no date (YYYY-MM-DD)");
  const int minuteOfDay = MinuteOfDay(f[kTime]);
  if (minuteOfDay < 0) return Problem("time " + std::string(f[kTime]) + " is no time (HHMM)");
  q.minuteOfDay = static_cast<int16_t>(minuteOfDay);
  // One count of minutes running across days, so 23:58 and 00:01 on the next day lie 3 apart.
  q.minute = day * 24 * 60 + minuteOfDay;
  if (count == 13) q.transmitter = SpanOf(line, f[kTransmitter]);
  return Exchange(line, f, q);
}

std::string_view BandName(int band) {
  // Whatever is not kBand80 reads as "40", so the band has to come from a line that was read
  // without a problem.
  return band == kBand80 ? "80" : "40";
}

bool SameSerial(std::string_view a, std::string_view b) {
  // Numbers are compared by value, so 007 equals 7. A "-" or a text of more than nine digits,
  // which Number does not take, is compared as text.
  if (AllDigits(a) && AllDigits(b) && a.size() <= 9 && b.size() <= 9) return Number(a) == Number(b);
  return a == b;
}

}  // namespace kal::judge
