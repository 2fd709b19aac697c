/*
 * Converts contacts exchanged between stations to and from their stored forms: text keys, 60-byte
 * values, the .NET file of other stations' contacts and the .NID file of the own identity.
 * Everything read back is checked before it is used: a key goes through ParseStationKey, and a
 * value through ParseContactValue, which relies on RecordFault. A contact is named by station,
 * incarnation and number, and that ContactId is what ties keys, file entries and the OtherStations
 * map together. The last functions give contacts from several stations one common order in time.
 */
#include "core/station_contacts.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "core/contest_log.h"
#include "core/frequency_file.h"

namespace kal::core {
namespace {

constexpr std::string_view kHeaderWord = "header";
constexpr std::string_view kOwnerWord = "owner";
constexpr std::size_t kHzBytes = 4;
constexpr std::size_t kParFieldCapacity = 35;
constexpr std::size_t kParLines = 9;
constexpr std::size_t kIncarnationDigits = 8;
constexpr std::string_view kIncarnationLine = "incarnation ";
constexpr std::string_view kTakenLine = "taken ";

bool IsIdChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

bool IsBucketChar(char ch) {
  return IsIdChar(ch) || (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '_';
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

bool IsLetter(char ch) {
  return ch >= 'A' && ch <= 'Z';
}

// True for empty text, so callers that need at least one character test for that themselves.
bool AllOf(std::string_view text, bool (*test)(char)) {
  return std::all_of(text.begin(), text.end(), test);
}

// Writes the lowest byte first whatever the machine's byte order, so 0x1234 in 2 bytes becomes 34
// 12. Bytes above the count asked for are dropped.
void PutLow(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetLow(std::string_view in, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    // Without the cast to an unsigned byte, a char of 0x80 or more could be sign-extended and
    // overwrite the higher bits.
    value = (value << 8) | static_cast<uint8_t>(in[static_cast<std::size_t>(i)]);
  }
  return value;
}

// At most 4 digits are taken, so the value stays within 0 to 9999 and from_chars cannot overflow.
// Leading zeros pass here; ParseStationKey refuses them itself.
std::optional<int> NumberOf(std::string_view digits) {
  int value = 0;
  if (digits.empty() || digits.size() > 4 || !AllOf(digits, IsDigit)) return std::nullopt;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// The lines of a parameter file's text, without their line ends.
std::vector<std::string_view> ParLines(std::string_view text) {
  // A line end at the very end of the text adds no empty last line, and a last line without a line
  // end still counts. HeaderFault's line count depends on this.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Line n (0-based) of a parameter file, cut as the reader cuts it, trailing blanks dropped.
std::string ParLine(std::string_view text, std::size_t n) {
  // A missing line reads the same as an empty one. Since trailing blanks go after the cut to 35
  // characters, a line of blanks alone also comes out empty.
  const std::vector<std::string_view> lines = ParLines(text);
  if (n >= lines.size()) return {};
  std::string line(lines[n].substr(0, std::min(lines[n].size(), kParFieldCapacity)));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The raw length bytes of a record's counted strings, each within its field's capacity.
bool LengthsFit(const QsoRecord& r) {
  return r.number.length <= 4 && r.date.length <= 6 && r.time.length <= 4 && r.call.length <= 14 &&
         r.band.length <= 2 && r.rstSent.length <= 3 && r.rstReceived.length <= 3 &&
         r.numberReceived.length <= 4 && r.district.length <= 2 && r.multiplier.length <= 2;
}

// A date or time as a stored contact may hold it: digits (a contact whose stamp is no real
// one is stored too, and corrected later).
bool StampDigits(std::string_view text) {
  return AllOf(text, IsDigit);
}

bool IsCallChar(char ch) {
  return IsLetter(ch) || IsDigit(ch) || ch == '/';
}

bool IsSerialChar(char ch) {
  return IsDigit(ch) || ch == ' ';
}

bool IsPrintable(char ch) {
  // As a signed char, a byte above 127 would be negative and fail the test; unsigned, such
  // characters are accepted.
  const auto byte = static_cast<unsigned char>(ch);
  return byte >= 32 && byte != 127;
}

}  // namespace

// An id holds neither a dot nor a blank. ParseStationKey can therefore end the station at the
// first dot, and ParseNetFile can strip the blank padding without losing part of the id.
bool IsStationId(std::string_view id) {
  return !id.empty() && id.size() <= kMaxStationId && AllOf(id, IsIdChar);
}

std::string StationBucket(std::string_view contestCall) {
  std::string bucket(kStationBucketPrefix);
  // Characters outside the allowed set become underscores, so AB1C/P ends in AB1C_P. Different
  // calls can share a bucket name this way; the call cannot be recovered from it.
  for (char ch : contestCall) bucket += IsBucketChar(ch) ? ch : '_';
  return bucket;
}

std::string IncarnationText(uint32_t incarnation) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(kIncarnationDigits, '0');
  // Fills from the right, one hex digit per 4 bits, and keeps the leading zeros: 42 gives
  // "0000002a". ParseIncarnation accepts exactly this form, with 8 digits and lower case only.
  for (std::size_t i = 0; i < kIncarnationDigits; ++i) {
    text[kIncarnationDigits - 1 - i] = kHex[(incarnation >> (4 * i)) & 0xF];
  }
  return text;
}

std::optional<uint32_t> ParseIncarnation(std::string_view text) {
  if (text.size() != kIncarnationDigits) return std::nullopt;
  uint32_t value = 0;
  for (char ch : text) {
    const bool digit = IsDigit(ch), hex = ch >= 'a' && ch <= 'f';
    if (!digit && !hex) return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit ? ch - '0' : ch - 'a' + 10);
  }
  // Zero is refused as an incarnation here, and ParseNetFile refuses it in an entry as well.
  if (value == 0) return std::nullopt;
  return value;
}

// For station A1, incarnation 42 and number 17 the key is "A1.0000002a.17".
std::string ContactKey(const ContactId& id) {
  return IncarnationPrefix(id.station, id.incarnation) + std::to_string(id.number);
}

std::string HeaderKey(std::string_view station) {
  return std::string(station) + "." + std::string(kHeaderWord);
}

std::string OwnerKey(std::string_view station) {
  return std::string(station) + "." + std::string(kOwnerWord);
}

std::string IncarnationPrefix(std::string_view station, uint32_t incarnation) {
  return std::string(station) + "." + IncarnationText(incarnation) + ".";
}

// Accepts the three key shapes built above: station.header, station.owner and
// station.incarnation.number. Any other text gives nothing.
std::optional<StationKey> ParseStationKey(std::string_view key) {
  const std::size_t dot = key.find('.');
  if (dot == std::string_view::npos || !IsStationId(key.substr(0, dot))) return {};
  StationKey parsed;
  parsed.id.station = std::string(key.substr(0, dot));
  std::string_view rest = key.substr(dot + 1);
  if (rest == kHeaderWord || rest == kOwnerWord) {
    parsed.kind = rest == kHeaderWord ? KeyKind::Header : KeyKind::Owner;
    return parsed;
  }
  const std::size_t second = rest.find('.');
  if (second == std::string_view::npos) return {};
  auto incarnation = ParseIncarnation(rest.substr(0, second));
  std::string_view number = rest.substr(second + 1);
  auto value = NumberOf(number);
  // The order matters: front() may only be called once NumberOf has shown that the number is not
  // empty. Refusing a leading zero leaves one spelling per contact, so "017" cannot stand beside
  // "17" as a second key for the same one.
  if (!incarnation || !value || number.front() == '0' || *value < 1 || *value > kMaxLogCapacity) {
    return {};
  }
  parsed.id.incarnation = *incarnation;
  parsed.id.number = *value;
  return parsed;
}

std::string ContactValue(const QsoRecord& record, uint32_t hz) {
  std::string value = RecordBytes(record);
  PutLow(value, hz, kHzBytes);
  return value;
}

// Returns the first fault found as text, or an empty string for a record that may be kept. It is
// stricter than RecordStateOf, checking each field's characters and not just call, band and
// period.
std::string RecordFault(const QsoRecord& r) {
  // Comes before all the other checks, because they read the fields' text and a length byte beyond
  // the capacity would take them past the field.
  if (!LengthsFit(r)) return "a text longer than its field";
  std::string_view number = r.number.view();
  // With nothing but blanks, find_first_not_of returns npos; the min turns that into removing the
  // whole text, and NumberOf then refuses the empty rest.
  number.remove_prefix(std::min(number.find_first_not_of(' '), number.size()));
  auto slot = NumberOf(number);
  if (!slot || *slot < 1 || *slot > kMaxLogCapacity) return "no contact number";
  if (!StampDigits(r.date.view()) || !StampDigits(r.time.view()))
    return "a date or time that is no number";
  if (r.call.empty() || !AllOf(r.call.view(), IsCallChar)) return "no call sign";
  if (r.band.view() != "80" && r.band.view() != "40") return "no band";
  if (!AllOf(r.rstSent.view(), IsDigit) || !AllOf(r.rstReceived.view(), IsDigit) ||
      !AllOf(r.numberReceived.view(), IsSerialChar)) {
    return "a report or serial that is no number";
  }
  const std::string_view district = r.district.view();
  // Three forms pass: empty, the mark of an invalid contact, or two capital letters. The
  // multiplier below has no such mark.
  if (!district.empty() && district != kInvalidMark &&
      !(district.size() == 2 && AllOf(district, IsLetter))) {
    return "no district";
  }
  const std::string_view mult = r.multiplier.view();
  if (!mult.empty() && !(mult.size() == 2 && AllOf(mult, IsLetter))) return "no multiplier";
  if (r.points != 0 && r.points != 2) return "points other than 0 or 2";
  if (r.period < 1 || r.period > 3) return "no contest period";
  return {};
}

// On success the fault is empty and the contact is returned; otherwise the fault says why and
// nothing is returned. The id is the one the value was stored under.
std::optional<OtherContact> ParseContactValue(std::string_view value, const ContactId& id,
                                              std::string& fault) {
  // Exactly 56 record bytes and 4 frequency bytes. This also meets RecordFromBytes' need for at
  // least 56 bytes.
  if (value.size() != kRecordBytes + kHzBytes) {
    fault = "a value of " + std::to_string(value.size()) + " bytes";
    return std::nullopt;
  }
  OtherContact contact{RecordFromBytes(value.substr(0, kRecordBytes)),
                       GetLow(value.substr(kRecordBytes), kHzBytes)};
  fault = RecordFault(contact.record);
  if (fault.empty()) {
    std::string_view number = contact.record.number.view();
    number.remove_prefix(std::min(number.find_first_not_of(' '), number.size()));
    // The record carries its own slot number, which must agree with the key, so a value filed
    // under another contact's number is refused.
    if (NumberOf(number) != id.number) fault = "a contact number that is not its key's";
  }
  // A frequency of 0 skips the band check. BandIndex takes any text but "80" as the 40 band, so
  // its answer counts only after RecordFault has accepted the band.
  if (fault.empty() && contact.hz != 0 &&
      BandOfFrequency(contact.hz) != BandIndex(contact.record.band.view())) {
    fault = "a frequency off its band";
  }
  if (!fault.empty()) return std::nullopt;
  return contact;
}

std::string HeaderFault(std::string_view parText) {
  if (parText.size() > kMaxHeaderValue)
    return "a header of " + std::to_string(parText.size()) + " bytes";
  const std::vector<std::string_view> lines = ParLines(parText);
  // This check must stay ahead of the fixed indexes 6, 7 and 8 below.
  if (lines.size() < kParLines) return "a header of fewer than nine lines";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first nine lines may hold up to 35 characters each; lines after them are allowed only if
    // empty.
    if (i >= kParLines ? !lines[i].empty() : lines[i].size() > kParFieldCapacity) {
      return "a header line too long";
    }
    if (!AllOf(lines[i], IsPrintable)) return "a header with control characters";
  }
  // Read through ParLine so that a call line made of blanks counts as missing too.
  if (ParLine(parText, 0).empty()) return "a header without the contest call";
  if (lines[6].empty() || lines[6].size() > 10 || !AllOf(lines[6], IsDigit)) {
    return "a header whose worked time is no number";
  }
  for (std::size_t i : {std::size_t{7}, std::size_t{8}}) {
    if (lines[i] != "TRUE" && lines[i] != "FALSE")
      return "a header whose switches are not TRUE or FALSE";
  }
  return {};
}

// Returns true when the contact is new or differs from the one kept, and only then raises the
// change count. Receiving the same contact again therefore has no effect.
bool KeepOtherContact(OtherStations& others, const ContactId& id, const OtherContact& contact) {
  auto [at, added] = others.contacts.try_emplace(id, contact);
  if (!added) {
    // Compares all 56 bytes, so a difference in the unused characters behind a short text also
    // counts as a change.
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

std::string NetEntry(const ContactId& id, const OtherContact& contact) {
  std::string entry(id.station);
  // Pads a short id with blanks so that every entry has the same size. ParseNetFile finds the
  // fields by fixed offsets: id, 4 bytes of incarnation, 2 of number, then the 60-byte value.
  entry.resize(kMaxStationId, ' ');
  PutLow(entry, id.incarnation, 4);
  PutLow(entry, static_cast<uint32_t>(id.number), 2);
  entry += ContactValue(contact.record, contact.hz);
  return entry;
}

// Keeps what can be read: the entries before the first bad one are returned even when damaged is
// set. A file without the mark at its start gives no contacts.
OtherStations ParseNetFile(std::string_view bytes, bool& damaged) {
  OtherStations others;
  damaged = !bytes.starts_with(kNetFileMark);
  if (damaged) return others;
  bytes.remove_prefix(kNetFileMark.size());
  // A leftover shorter than an entry marks the file as damaged, but the loop still reads the whole
  // entries before it.
  damaged = bytes.size() % kNetEntryBytes != 0;
  for (std::size_t at = 0; at + kNetEntryBytes <= bytes.size(); at += kNetEntryBytes) {
    std::string_view entry = bytes.substr(at, kNetEntryBytes);
    ContactId id;
    id.station = std::string(entry.substr(0, kMaxStationId));
    while (!id.station.empty() && id.station.back() == ' ') id.station.pop_back();
    id.incarnation = GetLow(entry.substr(kMaxStationId), 4);
    id.number = static_cast<int>(GetLow(entry.substr(kMaxStationId + 4), 2));
    std::string fault;
    auto value = ParseContactValue(entry.substr(kMaxStationId + 6), id, fault);
    if (!IsStationId(id.station) || id.incarnation == 0 || !value) {
      damaged = true;
      break;
    }
    // If an id occurs twice, the later entry replaces the earlier one.
    others.contacts[id] = *value;
  }
  return others;
}

std::string NetFileText(const OtherStations& others) {
  std::string text(kNetFileMark);
  text.reserve(kNetFileMark.size() + others.contacts.size() * kNetEntryBytes);
  for (const auto& [id, contact] : others.contacts) text += NetEntry(id, contact);
  return text;
}

std::string IdentityFileName(std::string_view logName) {
  return std::string(logName) + ".NID";
}

// Writes the incarnation line first, then one line per taken slot, such as "taken 5
// A1.00000007.9". ParseIdentity insists on this order.
std::string IdentityText(const OwnIdentity& identity) {
  std::string text = std::string(kIncarnationLine) + IncarnationText(identity.incarnation) + "\n";
  for (const auto& [slot, id] : identity.taken) {
    text += std::string(kTakenLine) + std::to_string(slot) + " " + ContactKey(id) + "\n";
  }
  return text;
}

// Unlike ParseNetFile this is all or nothing: one bad line, or an empty text, gives no identity at
// all.
std::optional<OwnIdentity> ParseIdentity(std::string_view text, std::string_view station) {
  OwnIdentity identity;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Each line must have its line end, so a file cut off in the middle of a line is refused
    // instead of yielding a shortened number.
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (first) {
      if (!line.starts_with(kIncarnationLine)) return std::nullopt;
      auto incarnation = ParseIncarnation(line.substr(kIncarnationLine.size()));
      if (!incarnation) return std::nullopt;
      identity.incarnation = *incarnation;
      first = false;
      continue;
    }
    if (!line.starts_with(kTakenLine)) return std::nullopt;
    line.remove_prefix(kTakenLine.size());
    const std::size_t blank = line.find(' ');
    auto slot = NumberOf(line.substr(0, blank));
    // Without a blank there is no key part. The slot is then the whole rest of the line, and the
    // missing key makes the check below refuse it.
    auto key =
        blank == std::string_view::npos ? std::nullopt : ParseStationKey(line.substr(blank + 1));
    // A taken slot must name a contact of this very station, but its incarnation and number may
    // differ from the current incarnation and the slot.
    if (!slot || *slot < 1 || *slot > kMaxLogCapacity || !key || key->kind != KeyKind::Contact ||
        key->id.station != station) {
      return std::nullopt;
    }
    identity.taken[*slot] = key->id;
  }
  if (first) return std::nullopt;
  return identity;
}

// A slot listed as taken keeps the id recorded for it; any other slot gets the current incarnation
// and its own number. With "taken 5 A1.00000007.9", slot 5 is contact 9 of incarnation 7.
ContactId OwnContactId(const OwnIdentity& identity, std::string_view station, int slot) {
  auto taken = identity.taken.find(slot);
  if (taken != identity.taken.end()) return taken->second;
  return {std::string(station), identity.incarnation, slot};
}

// Only the first two header lines decide, compared after the cut to 35 characters and without
// trailing blanks.
bool SameContestStation(std::string_view parText, std::string_view otherParText) {
  return ParLine(parText, 0) == ParLine(otherParText, 0) &&
         ParLine(parText, 1) == ParLine(otherParText, 1);
}

// Builds a number whose digits read YYMMDDHHMM, so comparing two keys compares date and time. Date
// 050324 with time 1430 gives 2403051430. Later years in the century pass the range of 32 bits,
// hence the 64-bit type.
uint64_t ContactTimeKey(const QsoRecord& record) {
  uint64_t key = 0;
  auto add = [&key](std::string_view text, std::size_t at, std::size_t count) {
    for (std::size_t i = at; i < at + count; ++i) {
      // Missing characters and non-digits count as 0, so each field keeps its place in the key
      // even when a stamp is short or empty.
      const char ch = i < text.size() ? text[i] : '0';
      key = key * 10 + static_cast<uint64_t>(ch >= '0' && ch <= '9' ? ch - '0' : 0);
    }
  };
  const std::string_view date = record.date.view();
  add(date, 4, 2);
  add(date, 2, 2);
  add(date, 0, 2);
  add(record.time.view(), 0, 4);
  return key;
}

// Station, number and incarnation break ties in time, so the order of two different contacts does
// not depend on which arrived first. Equal time and id give false both ways, as a sort comparison
// requires.
bool EarlierInStation(uint64_t timeA, const ContactId& a, uint64_t timeB, const ContactId& b) {
  return std::tie(timeA, a.station, a.number, a.incarnation) <
         std::tie(timeB, b.station, b.number, b.incarnation);
}

}  // namespace kal::core
