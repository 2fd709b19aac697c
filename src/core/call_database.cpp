#include "core/call_database.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files/file_ops.h"

namespace kal::core {
namespace {

// An entry: the call blank-filled to 8 characters, then up to six of district.
constexpr std::size_t kCallPartLength = 8;

// The search key of a call: its first 8 characters, blank-filled to 8.
std::string CallKey(std::string_view call) {
  std::string key(call.substr(0, std::min(call.size(), kCallPartLength)));
  key.resize(kCallPartLength, ' ');
  return key;
}

// Whether the key (of kCallPartLength bytes) occurs anywhere in the entry. The lookup tries
// thousands of entries of a few bytes each: the key is compared as one 8-byte word at each
// place, where the library search calls out to memchr and memcmp for every entry.
static_assert(kCallPartLength == sizeof(uint64_t));
bool EntryHolds(std::string_view entry, const std::string& key) {
  if (key.size() != kCallPartLength || entry.size() < kCallPartLength) return false;
  uint64_t wanted;
  std::memcpy(&wanted, key.data(), sizeof wanted);
  for (std::size_t at = 0; at + kCallPartLength <= entry.size(); ++at) {
    uint64_t word;
    std::memcpy(&word, entry.data() + at, sizeof word);
    if (word == wanted) return true;
  }
  return false;
}

// Entries actually held: never more than the slots that exist.
int HeldEntries(const CallDatabase& db) {
  return std::min<int>(db.dbCount, static_cast<int>(db.dbEntry.size()));
}

// Slots that may be filled: bounded by the reserved slots and by 5000.
int SlotLimit(const CallDatabase& db) {
  return std::min<int>(kMaxDatabaseEntries, static_cast<int>(db.dbEntry.size()));
}

void ReserveSlots(CallDatabase& db) {
  db.dbEntry.assign(std::min<std::size_t>(db.dbCapacity, kMaxDatabaseEntries), {});
  db.unreadTail.clear();
  db.fullNoticeShown = false;
}

// Walks text lines ending in LF or CR LF; the last line may lack its line end.
struct LineReader {
  std::string_view bytes;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= bytes.size(); }
  std::string_view Next() {
    std::size_t end = bytes.find('\n', pos);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = next;
    return line;
  }
};

// A search key without its blank filling.
std::string TrimmedKey(std::string_view key) {
  std::size_t end = key.find_last_not_of(' ');
  return std::string(key.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

}  // namespace

uint16_t DatabaseCapacityFor(uint32_t freeBytes) {
  return static_cast<uint16_t>(std::min<uint32_t>(freeBytes / 16, kMaxDatabaseEntries));
}

void LoadCallDatabase(CallDatabase& db, bool dbaseOn, const std::string& fileName) {
  if (!platform::OwnFileExists(fileName, "LoadCallDatabase")) {
    platform::CreateEmptyFile(fileName, "LoadCallDatabase");
    db.fileTooLarge = false;
    // The file is empty now; with DBASE on, slots are provided so that calls can be learned
    // and saved. Slots that already hold entries are the only copy of them and are kept.
    if (dbaseOn && db.dbEntry.empty()) {
      ReserveSlots(db);
      db.dbCount = 0;
    }
    return;
  }
  platform::FileStart start =
      platform::ReadFileStart(fileName, kMaxDatabaseFileBytes, "LoadCallDatabase");
  db.fileTooLarge = !start.whole;
  const std::string& bytes = start.bytes;
  LineReader reader{bytes};
  if (dbaseOn) {
    ReserveSlots(db);
    db.dbCount = 0;
    int limit = SlotLimit(db);
    while (!reader.AtEnd() && db.dbCount < limit) {
      std::string_view line = reader.Next();
      db.dbEntry[db.dbCount].assign(line.substr(0, std::min<std::size_t>(line.size(), 14)));
      ++db.dbCount;
    }
    // Lines beyond the slots stay on disk: the next save writes them back unchanged.
    if (!db.fileTooLarge) db.unreadTail = bytes.substr(reader.pos);
  } else {
    db.dbCount = 0;
    while (!reader.AtEnd() && db.dbCount < kMaxDatabaseEntries) {
      reader.Next();
      ++db.dbCount;
    }
  }
}

void SaveCallDatabase(const CallDatabase& db, const std::string& fileName) {
  // Without slots nothing is held in memory; the file is the only copy and stays as it is, as
  // does a file of which only the start was read.
  if (db.dbEntry.empty() && db.unreadTail.empty()) return;
  if (db.fileTooLarge) return;
  std::string bytes;
  int held = HeldEntries(db);
  bytes.reserve(static_cast<std::size_t>(held) * 16 + db.unreadTail.size());
  for (int i = 0; i < held; ++i) {
    bytes += db.dbEntry[static_cast<std::size_t>(i)].view();
    bytes += "\r\n";
  }
  bytes += db.unreadTail;
  platform::ReplaceFile(fileName, bytes, "SaveCallDatabase");
}

void ReleaseCallDatabase(CallDatabase& db) {
  db.dbEntry.clear();
  db.dbEntry.shrink_to_fit();
  db.unreadTail.clear();
  db.unreadTail.shrink_to_fit();
  db.fullNoticeShown = false;
}

std::vector<std::string_view> LookUpCall(CallDatabase& db, std::string_view call) {
  const std::string key = CallKey(call);
  std::vector<std::string_view> found;
  const int held = HeldEntries(db);
  for (int i = 0; i < held; ++i) {
    std::string_view entry = db.dbEntry[static_cast<std::size_t>(i)].view();
    if (EntryHolds(entry, key))
      found.push_back(entry.substr(std::min(entry.size(), kCallPartLength)));
  }
  db.dbFound = !found.empty();
  return found;
}

bool LearnCall(CallDatabase& db, bool dbaseOn, std::string_view call, std::string_view district) {
  if (!dbaseOn) return false;
  // DBASE on with no slots (CALLS.DAT was missing when it was switched on): provide them now.
  // No entry is held then, so the count starts again from nothing.
  if (db.dbEntry.empty()) {
    ReserveSlots(db);
    db.dbCount = 0;
  }
  if (db.dbCount >= SlotLimit(db)) {
    if (db.fullNoticeShown) return false;
    db.fullNoticeShown = true;
    return true;
  }
  std::string entry = CallKey(call);
  bool heldBefore = false;
  for (int i = 0; i < HeldEntries(db) && !heldBefore; ++i) {
    heldBefore = db.dbEntry[static_cast<std::size_t>(i)].view().starts_with(entry);
  }
  if (!heldBefore) db.taught.push_back(TrimmedKey(entry));
  entry += district;
  db.dbEntry[db.dbCount].assign(entry);
  ++db.dbCount;
  return false;
}

std::vector<std::string_view> EntriesContaining(const CallDatabase& db, std::string_view text) {
  std::vector<std::string_view> found;
  if (text.empty()) return found;
  const int held = HeldEntries(db);
  for (int i = 0; i < held; ++i) {
    std::string_view entry = db.dbEntry[static_cast<std::size_t>(i)].view();
    if (entry.find(text) != std::string_view::npos) found.push_back(entry);
  }
  return found;
}

std::string TaughtCallsFileName(std::string_view logName) {
  return std::string(logName) + ".LRN";
}

std::string TaughtCallsText(std::string_view fileBytes, const std::vector<std::string>& taught) {
  std::string out(fileBytes);
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  std::vector<std::string> listed;
  LineReader reader{fileBytes};
  while (!reader.AtEnd()) listed.push_back(TrimmedKey(CallKey(reader.Next())));
  for (const std::string& call : taught) {
    const std::string key = TrimmedKey(CallKey(call));
    if (key.empty() || std::find(listed.begin(), listed.end(), key) != listed.end()) continue;
    listed.push_back(key);
    out += key + "\r\n";
  }
  return out;
}

}  // namespace kal::core
