#pragma once
// One contact: 56 bytes, the same layout in memory and in the log file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/counted_string.h"

namespace kal::core {

struct QsoRecord {
  CountedString<4> number;  // slot number, right-aligned in 4 characters
  CountedString<6> date;    // DDMMYY
  CountedString<4> time;    // HHMM (UTC)
  CountedString<14> call;
  CountedString<2> band;  // "80" or "40"
  CountedString<3> rstSent;
  CountedString<3> rstReceived;
  CountedString<4> numberReceived;
  CountedString<2> district;
  uint8_t points = 0;
  uint8_t period = 0;
  CountedString<2> multiplier;
};

static_assert(sizeof(QsoRecord) == 56);
static_assert(offsetof(QsoRecord, number) == 0);
static_assert(offsetof(QsoRecord, date) == 5);
static_assert(offsetof(QsoRecord, time) == 12);
static_assert(offsetof(QsoRecord, call) == 17);
static_assert(offsetof(QsoRecord, band) == 32);
static_assert(offsetof(QsoRecord, rstSent) == 35);
static_assert(offsetof(QsoRecord, rstReceived) == 39);
static_assert(offsetof(QsoRecord, numberReceived) == 43);
static_assert(offsetof(QsoRecord, district) == 48);
static_assert(offsetof(QsoRecord, points) == 51);
static_assert(offsetof(QsoRecord, period) == 52);
static_assert(offsetof(QsoRecord, multiplier) == 53);

inline constexpr std::size_t kRecordBytes = sizeof(QsoRecord);
inline const QsoRecord kZeroRecord{};

// The district value of a contact marked invalid: two 0xFE characters ("■■").
inline constexpr std::string_view kInvalidMark = "\xFE\xFE";

// Band index 1 is "80" (3.5 MHz), 2 is "40" (7 MHz); any stored text but "80" is band 2.
inline constexpr std::string_view BandText(int bandIndex) {
  return bandIndex == 1 ? "80" : "40";
}
inline int BandIndex(std::string_view bandText) {
  return bandText == "80" ? 1 : 2;
}

// A number as decimal text right-aligned in `width` characters (blank-filled).
std::string RightAligned(long long value, int width);

// What a stored record is: a contact, a blank record (no call: a zero-filled one, as a power
// cut may leave), or one that cannot be a contact (a band or period that does not exist, or a
// call with bytes no key types: damaged, such as a record of 0xFF bytes).
enum class RecordState : uint8_t { Contact, Blank, Damaged };
RecordState RecordStateOf(const QsoRecord& record);

// The record as its 56 file bytes, and back.
std::string RecordBytes(const QsoRecord& record);
QsoRecord RecordFromBytes(std::string_view bytes);  // bytes.size() >= 56

}  // namespace kal::core
