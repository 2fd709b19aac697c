/*
 * Encodes and decodes what stations share: keys of station and slot, values of record bytes plus a
 * frequency, and a companion file whose entries hold a padded station ID, a two-byte slot and that
 * same value. The parsers check form and range, while the builders take their arguments as given.
 * Other stations' contacts sit in a map ordered by station and slot, which is also the order of
 * the written file. KeepOtherContact raises the change counter; ParseNetFile fills the map
 * directly and leaves the counter at 0.
 */
#include "core/station_contacts.h"

#include <algorithm>
#include <charconv>

#include "core/contest_log.h"

namespace kal::core {
namespace {

constexpr std::string_view kHeaderSlot = "header";
constexpr std::size_t kHzBytes = 4;
constexpr std::size_t kParFieldCapacity = 35;

bool IsIdChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

bool IsBucketChar(char ch) {
  return IsIdChar(ch) || (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '_';
}

void PutLow(std::string& out, uint32_t value, int bytes) {
  // Shifting fixes the byte order whatever the machine: 258 in 2 bytes is written as 02 01. Bits
  // above the given number of bytes are lost.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetLow(std::string_view in, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    // The caller must pass at least `bytes` characters. Without the cast to uint8_t, a signed char
    // above 127 would fill the upper bits with ones.
    value = (value << 8) | static_cast<uint8_t>(in[static_cast<std::size_t>(i)]);
  }
  return value;
}

// Line n (0-based) of a parameter file, cut as the reader cuts it, trailing blanks dropped.
std::string ParLine(std::string_view text, int n) {
  for (int i = 0; i < n; ++i) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
  std::string line(text.substr(0, std::min(text.find_first_of("\r\n"), text.size())));
  // The cut comes before the blanks are dropped, so a blank that the cut leaves at the end goes
  // too.
  line.resize(std::min(line.size(), kParFieldCapacity));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

bool IsStationId(std::string_view id) {
  return !id.empty() && id.size() <= kMaxStationId && std::all_of(id.begin(), id.end(), IsIdChar);
}

std::string StationBucket(std::string_view contestCall) {
  std::string bucket(kStationBucketPrefix);
  for (char ch : contestCall) bucket += IsBucketChar(ch) ? ch : '_';
  return bucket;
}

std::string ContactKey(std::string_view station, int slot) {
  return std::string(station) + "." + std::to_string(slot);
}

std::string HeaderKey(std::string_view station) {
  return std::string(station) + "." + std::string(kHeaderSlot);
}

std::optional<StationKey> ParseStationKey(std::string_view key) {
  std::size_t dot = key.find('.');
  if (dot == std::string_view::npos || !IsStationId(key.substr(0, dot))) return {};
  StationKey parsed{std::string(key.substr(0, dot)), 0};
  std::string_view rest = key.substr(dot + 1);
  if (rest == kHeaderSlot) return parsed;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), parsed.slot);
  // Leading zeros are refused so that a slot has one spelling: "1.42" is read, "1.042" is not. The
  // first character may be looked at here because an empty rest has already failed in from_chars.
  if (ec != std::errc() || end != rest.data() + rest.size() || rest.front() == '0' ||
      parsed.slot < 1 || parsed.slot > kMaxLogCapacity) {
    return {};
  }
  return parsed;
}

std::string ContactValue(const QsoRecord& record, uint32_t hz) {
  std::string value = RecordBytes(record);
  PutLow(value, hz, kHzBytes);
  return value;
}

std::optional<std::pair<QsoRecord, uint32_t>> ParseContactValue(std::string_view value) {
  if (value.size() != kRecordBytes + kHzBytes) return {};
  return std::pair{RecordFromBytes(value.substr(0, kRecordBytes)),
                   GetLow(value.substr(kRecordBytes), kHzBytes)};
}

bool KeepOtherContact(OtherStations& others, const std::string& station, int slot,
                      const OtherContact& contact) {
  // An entry already there is left as it is by try_emplace, and `at` then points to it for the
  // comparison.
  auto [at, added] = others.contacts.try_emplace({station, slot}, contact);
  if (!added) {
    // All 56 bytes are compared, so characters stored beyond a field's length also count as a
    // difference.
    if (RecordBytes(at->second.record) == RecordBytes(contact.record) &&
        at->second.hz == contact.hz) {
      return false;
    }
    at->second = contact;
  }
  ++others.changes;
  return true;
}

std::string NetFileName(std::string_view logName) {
  return std::string(logName) + ".NET";
}

std::string NetEntry(std::string_view station, int slot, const OtherContact& contact) {
  std::string entry(station);
  // The padding keeps each entry at 2 + 2 + 60 = 64 bytes, the step by which ParseNetFile walks
  // the file.
  entry.resize(kMaxStationId, ' ');
  PutLow(entry, static_cast<uint32_t>(slot), 2);
  entry += ContactValue(contact.record, contact.hz);
  return entry;
}

OtherStations ParseNetFile(std::string_view bytes, bool& damaged) {
  OtherStations others;
  // A partial entry at the end only sets the flag: of 130 bytes, two entries are still read.
  damaged = bytes.size() % kNetEntryBytes != 0;
  for (std::size_t at = 0; at + kNetEntryBytes <= bytes.size(); at += kNetEntryBytes) {
    std::string_view entry = bytes.substr(at, kNetEntryBytes);
    std::string station(entry.substr(0, kMaxStationId));
    while (!station.empty() && station.back() == ' ') station.pop_back();
    const int slot = static_cast<int>(GetLow(entry.substr(kMaxStationId), 2));
    // The rest of the entry is exactly the 60 bytes ParseContactValue asks for.
    auto value = ParseContactValue(entry.substr(kMaxStationId + 2));
    if (!IsStationId(station) || slot < 1 || slot > kMaxLogCapacity || !value) {
      damaged = true;
      break;
    }
    others.contacts[{station, slot}] = {value->first, value->second};
  }
  return others;
}

std::string NetFileText(const OtherStations& others) {
  std::string text;
  text.reserve(others.contacts.size() * kNetEntryBytes);
  for (const auto& [key, contact] : others.contacts)
    text += NetEntry(key.first, key.second, contact);
  return text;
}

bool SameContestStation(std::string_view parText, std::string_view otherParText) {
  // Only the first two lines decide; differences further down do not matter.
  return ParLine(parText, 0) == ParLine(otherParText, 0) &&
         ParLine(parText, 1) == ParLine(otherParText, 1);
}

uint64_t ContactTimeKey(const QsoRecord& record) {
  uint64_t key = 0;
  auto add = [&key](std::string_view text, std::size_t at, std::size_t count) {
    for (std::size_t i = at; i < at + count; ++i) {
      // A missing character counts as 0, so the key is built from ten digits even for a short text
      // and the places keep their weight.
      const char ch = i < text.size() ? text[i] : '0';
      key = key * 10 + static_cast<uint64_t>(ch >= '0' && ch <= '9' ? ch - '0' : 0);
    }
  };
  // The year goes in first and the minutes last, so a larger number is a later time within a
  // century: 310524 at 1905 gives 2405311905.
  const std::string_view date = record.date.view();
  add(date, 4, 2);
  add(date, 2, 2);
  add(date, 0, 2);
  add(record.time.view(), 0, 4);
  return key;
}

}  // namespace kal::core
