#pragma once
// CALLS.DAT: calls with their districts, looked up, learned and searched while DBASE is on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/counted_string.h"

namespace kal::core {

inline constexpr int kMaxDatabaseEntries = 5000;
inline constexpr const char* kCallDatabaseFile = "CALLS.DAT";

struct CallDatabase {
  std::vector<CountedString<14>> dbEntry;  // the reserved slots while DBASE is on
  uint16_t dbCount = 0;
  uint16_t dbCapacity = 0;
  bool dbFound = false;
  // The bytes of CALLS.DAT after the last line loaded when loading stopped at the slot limit;
  // written back after the entries so that a save never shortens the file.
  std::string unreadTail;
  // CALLS.DAT goes on beyond what is read of it (kMaxDatabaseFileBytes): the entries are
  // taken from its start, and the file is never saved over, as the rest would be lost.
  bool fileTooLarge = false;
  // The operator has been told that the slots are full (once until the slots are reserved anew).
  bool fullNoticeShown = false;
  // Calls learned that no entry held before: this log taught them to CALLS.DAT. The next save
  // lists them in the log's NAME.LRN, so that CHECKLOG keeps treating them as unknown.
  std::vector<std::string> taught;
};

inline constexpr const char* kDatabaseFullNotice = "Call database full";
// The most of CALLS.DAT that is read: its 5000 entries take at most 80 KB, and far more calls
// than that for CHECKLOG's comparison.
inline constexpr std::size_t kMaxDatabaseFileBytes = 1 << 20;
inline constexpr const char* kDatabaseTooLargeNotice = "CALLS.DAT over 1 MB: not saved";

// Slots for the free memory left: bytes div 16, at most 5000.
uint16_t DatabaseCapacityFor(uint32_t freeBytes);
// Reads the file (its first kMaxDatabaseFileBytes): into reserved slots while DBASE is on, else
// only its lines are counted. A missing file is created empty.
void LoadCallDatabase(CallDatabase& db, bool dbaseOn, const std::string& fileName);
void SaveCallDatabase(const CallDatabase& db, const std::string& fileName);
void ReleaseCallDatabase(CallDatabase& db);
// What follows the call in each entry that holds it (its district first), in database order;
// dbFound tells whether there was any.
std::vector<std::string_view> LookUpCall(CallDatabase& db, std::string_view call);
// Adds the call while DBASE is on. Returns true when it does not fit and the operator has not
// been told yet (once until the slots are reserved anew).
bool LearnCall(CallDatabase& db, bool dbaseOn, std::string_view call, std::string_view district);
// NAME.LRN: the calls this log taught CALLS.DAT, one a line (the call's first 8 characters).
std::string TaughtCallsFileName(std::string_view logName);
// The most of NAME.LRN read back: far more than the calls one log can teach.
inline constexpr std::size_t kMaxTaughtCallsBytes = 1 << 20;
// The file's bytes with the calls added that it does not list yet.
std::string TaughtCallsText(std::string_view fileBytes, const std::vector<std::string>& taught);
// The entries that contain the text; an empty text matches nothing.
std::vector<std::string_view> EntriesContaining(const CallDatabase& db, std::string_view text);

}  // namespace kal::core
