/*
 * Turns a contact into its 56 file bytes and back, and sorts stored records into contacts, blanks
 * and damaged ones. Loading cuts the length bytes first, so RecordStateOf can read the fields of a
 * record that came from a damaged file.
 */
#include "core/qso_record.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace kal::core {

// Copying a record with memcpy is only defined for a trivially copyable type.
static_assert(std::is_trivially_copyable_v<QsoRecord>);

namespace {

// A damaged length byte must never make a reader look past a field's characters.
template <std::size_t N>
void CutToCapacity(CountedString<N>& s) {
  s.length = static_cast<uint8_t>(std::min<std::size_t>(s.length, N));
}

}  // namespace

// A value wider than the field is returned whole, not cut: 7 in width 4 gives three blanks and
// "7", 12345 gives "12345".
std::string RightAligned(long long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) >= width) return digits;
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

// The empty call is tested first, so a zero-filled record counts as Blank although its band and
// period are invalid too.
RecordState RecordStateOf(const QsoRecord& record) {
  const std::string_view call = record.call.view();
  if (call.find_first_not_of(' ') == std::string_view::npos) return RecordState::Blank;
  for (char ch : call) {
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) {
      return RecordState::Damaged;
    }
  }
  const std::string_view band = record.band.view();
  if (band != "80" && band != "40") return RecordState::Damaged;
  if (record.period < 1 || record.period > 3) return RecordState::Damaged;
  return RecordState::Contact;
}

std::string RecordBytes(const QsoRecord& record) {
  std::string bytes(kRecordBytes, '\0');
  std::memcpy(bytes.data(), &record, kRecordBytes);
  return bytes;
}

QsoRecord RecordFromBytes(std::string_view bytes) {
  QsoRecord record;
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), kRecordBytes));
  CutToCapacity(record.number);
  CutToCapacity(record.date);
  CutToCapacity(record.time);
  CutToCapacity(record.call);
  CutToCapacity(record.band);
  CutToCapacity(record.rstSent);
  CutToCapacity(record.rstReceived);
  CutToCapacity(record.numberReceived);
  CutToCapacity(record.district);
  CutToCapacity(record.multiplier);
  return record;
}

}  // namespace kal::core
