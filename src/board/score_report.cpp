/*
 * Turns the text of one message into a ScoreReport, or into nothing if a single check fails.
 * ReadScoreReport bounds the size, parses the JSON, then lets the helpers copy each field into a
 * local report: text fields first, then the totals, then the periods, each with its bands. The
 * helpers return false at the first fault and may leave the report half filled, which does no harm
 * because it is returned only when all of them succeed. Unknown members are not looked at.
 */
#include "board/score_report.h"

#include <algorithm>

#include "board/json_reader.h"

namespace kal::board {
namespace {

// A string member of at most maxBytes without control characters; `optional` ones may be
// missing (then empty).
bool TakeText(const JsonValue& object, std::string_view name, std::size_t maxBytes, bool optional,
              std::string& out) {
  const JsonValue* value = Member(object, name);
  // A missing member leaves `out` as it was, so an optional field keeps its empty default.
  if (value == nullptr) return optional;
  if (value->kind != JsonValue::Kind::String || value->text.size() > maxBytes) return false;
  // The byte is compared unsigned so that UTF-8 bytes from 0x80 up pass; as a signed char they
  // would be negative and count as below 0x20. A tab (0x09) or DEL fails.
  const bool plain = std::none_of(value->text.begin(), value->text.end(), [](char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
  });
  if (plain) out = value->text;
  return plain;
}

// All three counts must be present and in range before `counts` is written, so a failure leaves it
// unchanged.
bool TakeCounts(const JsonValue& object, CountLine& counts) {
  const auto qsos = WholeNumber(Member(object, "qsos"), kMaxCount);
  const auto points = WholeNumber(Member(object, "points"), kMaxCount);
  const auto multipliers = WholeNumber(Member(object, "multipliers"), kMaxCount);
  if (!qsos || !points || !multipliers) return false;
  counts = {*qsos, *points, *multipliers};
  return true;
}

// Checks only the shape: a digit wherever kShape has 'd', the very same character elsewhere. The
// fixed width and the order from year to second let TakeMessage compare two times as plain text.
bool IsClaimTime(std::string_view t) {
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (t.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (kShape[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != kShape[i]) return false;
  }
  return true;
}

// The exact array size, the known names and `seen` together prove that each band comes exactly
// once, in whatever order. With "40" sent first, it fills bands[1], then "80" fills bands[0].
bool TakeBands(const JsonValue& bands, PeriodLine& period) {
  if (bands.kind != JsonValue::Kind::Array || bands.items.size() != kReportBands.size())
    return false;
  std::array<bool, kReportBands.size()> seen{};
  for (const JsonValue& band : bands.items) {
    if (band.kind != JsonValue::Kind::Object) return false;
    const JsonValue* name = Member(band, "band");
    if (name == nullptr || name->kind != JsonValue::Kind::String) return false;
    const auto at = std::find(kReportBands.begin(), kReportBands.end(), name->text);
    if (at == kReportBands.end()) return false;
    const auto b = static_cast<std::size_t>(at - kReportBands.begin());
    if (seen[b] || !TakeCounts(band, period.bands[b])) return false;
    seen[b] = true;
  }
  return true;
}

// Same proof as for the bands: three items, numbers 1 to 3, none twice.
bool TakePeriods(const JsonValue& periods, ScoreReport& report) {
  if (periods.kind != JsonValue::Kind::Array || periods.items.size() != kReportPeriods)
    return false;
  std::array<bool, kReportPeriods> seen{};
  for (const JsonValue& item : periods.items) {
    if (item.kind != JsonValue::Kind::Object) return false;
    const auto number = WholeNumber(Member(item, "period"), kReportPeriods);
    // Zero is ruled out before `*number - 1` is used as an index, since the unsigned subtraction
    // would wrap. Period 3 goes to periods[2].
    if (!number || *number == 0 || seen[*number - 1]) return false;
    PeriodLine& period = report.periods[*number - 1];
    const JsonValue* bands = Member(item, "bands");
    if (!TakeCounts(item, period.total) || bands == nullptr || !TakeBands(*bands, period))
      return false;
    seen[*number - 1] = true;
  }
  return true;
}

}  // namespace

std::optional<ScoreReport> ReadScoreReport(std::string_view text) {
  // Checked before parsing, so an overlong text costs no parsing work.
  if (text.size() > kMaxMessageBytes) return std::nullopt;
  const std::optional<JsonValue> json = ReadJson(text);
  if (!json || json->kind != JsonValue::Kind::Object) return std::nullopt;
  ScoreReport report;
  // TakeText accepts an empty string, so the call needs its own check for one. The time's limit of
  // 20 bytes is the length of the shape that IsClaimTime requires.
  if (!TakeText(*json, "call", kMaxCallBytes, false, report.call) || report.call.empty() ||
      !TakeText(*json, "station", 2, false, report.station) ||
      !TakeText(*json, "time", 20, false, report.time) || !IsClaimTime(report.time) ||
      !TakeText(*json, "category", kMaxCategoryBytes, true, report.category) ||
      !TakeText(*json, "operators", kMaxOperatorsBytes, true, report.operators) ||
      !TakeCounts(*json, report.total))
    return std::nullopt;
  const auto score = WholeNumber(Member(*json, "score"), UINT32_MAX);
  const JsonValue* periods = Member(*json, "periods");
  if (!score || periods == nullptr || !TakePeriods(*periods, report)) return std::nullopt;
  report.score = *score;
  // A report without this member keeps the default of 1; one that has it must give 1 to 99, or the
  // whole report is refused.
  if (const JsonValue* tx = Member(*json, "transmitters"); tx != nullptr) {
    const auto count = WholeNumber(tx, kMaxTransmitters);
    if (!count || *count == 0) return std::nullopt;
    report.transmitters = *count;
  }
  return report;
}

}  // namespace kal::board
