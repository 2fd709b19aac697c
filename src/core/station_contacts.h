#pragma once
// A multi-operator station's shared contacts: the keys and values each computer puts into the
// shared bucket, the other computers' contacts as this one knows them, and their copy in a
// companion file beside the log (NAME.NET), so that a start without the network still knows
// them. A contact is known over the whole station by an identity no other computer can take:
// the station ID, the incarnation of the computer that logged it (made at its first start in
// its directory, kept in NAME.NID) and its number there.
#include <compare>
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
// The companion file: a mark of its form, then one entry per contact.
inline constexpr std::string_view kNetFileMark = "KALNET2\n";
inline constexpr std::size_t kNetEntryBytes = 68;
// The longest parameter file text a header value may hold.
inline constexpr std::size_t kMaxHeaderValue = 512;

// One or two letters or digits (upper case).
bool IsStationId(std::string_view id);
// The bucket of a contest call: the prefix and the call, each character that a bucket name
// cannot hold ("/", blanks) as "_".
std::string StationBucket(std::string_view contestCall);

struct ContactId {
  std::string station;
  uint32_t incarnation = 0;
  int number = 0;  // 1..1000, the contact's number on the computer that logged it
  auto operator<=>(const ContactId&) const = default;
};

// An incarnation as its key text: eight hexadecimal digits, lower case.
std::string IncarnationText(uint32_t incarnation);
std::optional<uint32_t> ParseIncarnation(std::string_view text);

std::string ContactKey(const ContactId& id);             // "1.0a1b2c3d.42"
std::string HeaderKey(std::string_view station);         // "1.header"
std::string OwnerKey(std::string_view station);          // "1.owner"
std::string IncarnationPrefix(std::string_view station,  // "1.0a1b2c3d."
                              uint32_t incarnation);

// What a key names: a contact, a station's header or the claim of the computer running it.
enum class KeyKind : uint8_t { Contact, Header, Owner };
struct StationKey {
  KeyKind kind = KeyKind::Contact;
  ContactId id;  // for a header or a claim only the station
};
std::optional<StationKey> ParseStationKey(std::string_view key);

// A contact's value: its 56 record bytes, then the frequency in Hz (4 bytes, low byte first;
// 0 when not known).
std::string ContactValue(const QsoRecord& record, uint32_t hz);

struct OtherContact {
  QsoRecord record;
  uint32_t hz = 0;
};

// Why a record cannot be a stored contact (empty when it can): every counted string within
// its capacity, its characters those of the field, band, period, points, date and time real.
std::string RecordFault(const QsoRecord& record);
// The value of the contact `id` as read from the bucket, checked as strictly as a record read
// from a file (and its number that of the key, its frequency on its band); nothing when any
// of it is wrong, with the reason in `fault`.
std::optional<OtherContact> ParseContactValue(std::string_view value, const ContactId& id,
                                              std::string& fault);
// Why a header value cannot be a station's parameter file (empty when it can).
std::string HeaderFault(std::string_view parText);

// The other computers' contacts by identity, and the headers their stations put.
struct OtherStations {
  std::map<ContactId, OtherContact> contacts;
  std::map<std::string, std::string> headers;  // station -> parameter file text
  uint64_t changes = 0;                        // grows with every contact kept, changed or gone
};

// Keeps a contact; false when it was known already exactly so.
bool KeepOtherContact(OtherStations& others, const ContactId& id, const OtherContact& contact);

std::string NetFileName(std::string_view logName);
// The companion file's entry: the station ID (2 bytes, blank-filled), the incarnation (4
// bytes) and the number (2 bytes), low byte first, then the contact's value.
std::string NetEntry(const ContactId& id, const OtherContact& contact);
// The file's entries in order, a later entry of an identity replacing an earlier one;
// `damaged` is set when the file holds anything but its mark and whole, sound entries (what
// comes before is kept).
OtherStations ParseNetFile(std::string_view bytes, bool& damaged);
// The whole content: the mark and one entry per contact.
std::string NetFileText(const OtherStations& others);

// This computer's identity in its directory (NAME.NID): its incarnation and the contacts of
// its log that it took over from another computer of its station ID, by slot.
struct OwnIdentity {
  uint32_t incarnation = 0;
  std::map<int, ContactId> taken;
};
std::string IdentityFileName(std::string_view logName);
std::string IdentityText(const OwnIdentity& identity);
// Nothing when the text is not a sound identity file.
std::optional<OwnIdentity> ParseIdentity(std::string_view text, std::string_view station);
// The identity of the contact in the log's slot.
ContactId OwnContactId(const OwnIdentity& identity, std::string_view station, int slot);

// Whether two parameter files describe the same contest station: the same contest call and
// the same own district.
bool SameContestStation(std::string_view parText, std::string_view otherParText);

// A contact's place in time: the digits YYMMDDHHMM from its DDMMYY date and HHMM time as one
// number (a character that is no digit counts as 0).
uint64_t ContactTimeKey(const QsoRecord& record);
// The one order of the whole station's contacts that every computer computes alike: time
// stamp, then station ID, then number, then incarnation.
bool EarlierInStation(uint64_t timeA, const ContactId& a, uint64_t timeB, const ContactId& b);

}  // namespace kal::core
