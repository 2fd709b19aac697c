#pragma once
// A multi-operator station's shared contacts: the keys and values each station puts into the
// shared bucket, the other stations' contacts as this station knows them, and their copy in
// a companion file beside the log (NAME.NET), so that a start without the network still
// knows them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/qso_record.h"

namespace kal::core {

inline constexpr std::string_view kStationBucketPrefix = "kalderon-";
inline constexpr std::size_t kMaxStationId = 2;
inline constexpr std::size_t kNetEntryBytes = 64;

// One or two letters or digits (upper case).
bool IsStationId(std::string_view id);
// The bucket of a contest call: the prefix and the call, each character that a bucket name
// cannot hold ("/", blanks) as "_".
std::string StationBucket(std::string_view contestCall);
std::string ContactKey(std::string_view station, int slot);  // "1.42"
std::string HeaderKey(std::string_view station);             // "1.header"

// What a key names: a station's contact slot (1..1000), or its header (slot 0).
struct StationKey {
  std::string station;
  int slot = 0;
};
std::optional<StationKey> ParseStationKey(std::string_view key);

// A contact's value: its 56 record bytes, then the frequency in Hz (4 bytes, low byte first;
// 0 when not known).
std::string ContactValue(const QsoRecord& record, uint32_t hz);
// Nothing when the value has another size.
std::optional<std::pair<QsoRecord, uint32_t>> ParseContactValue(std::string_view value);

struct OtherContact {
  QsoRecord record;
  uint32_t hz = 0;
};

// The other stations' contacts by station and slot, and the headers they put.
struct OtherStations {
  std::map<std::pair<std::string, int>, OtherContact> contacts;
  std::map<std::string, std::string> headers;  // station -> parameter file text
  uint64_t changes = 0;                        // grows with every contact kept or changed
};

// Keeps a contact; false when the station already had exactly it.
bool KeepOtherContact(OtherStations& others, const std::string& station, int slot,
                      const OtherContact& contact);

std::string NetFileName(std::string_view logName);
// The companion file's entry: the station ID (2 bytes, blank-filled), the slot (2 bytes, low
// byte first), the contact's value.
std::string NetEntry(std::string_view station, int slot, const OtherContact& contact);
// The file's entries in order, a later entry for a slot replacing an earlier one; `damaged`
// is set when the file holds anything but whole, sound entries (what comes before is kept).
OtherStations ParseNetFile(std::string_view bytes, bool& damaged);
// The whole content as one entry per contact.
std::string NetFileText(const OtherStations& others);

// Whether two parameter files describe the same contest station: the same contest call and
// the same own district.
bool SameContestStation(std::string_view parText, std::string_view otherParText);

// A contact's place in time: the digits YYMMDDHHMM from its DDMMYY date and HHMM time as one
// number (a character that is no digit counts as 0).
uint64_t ContactTimeKey(const QsoRecord& record);

}  // namespace kal::core
