#pragma once
// CALLS.DAT: calls with their districts, looked up, learned and searched while DBASE is on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/counted_string.h"

namespace kal {
struct App;
}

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
  // The operator has been told that the slots are full (once until the slots are reserved anew).
  bool fullNoticeShown = false;
};

inline constexpr const char* kDatabaseFullNotice = "Call database full";

// Slots for the free memory left: bytes div 16, at most 5000.
uint16_t DatabaseCapacityFor(uint32_t freeBytes);
void LoadCallDatabase(App& app);
void SaveCallDatabase(App& app);
void ReleaseCallDatabase(App& app);
void LookUpCall(App& app, std::string_view call);
void LearnCall(App& app, std::string_view call, std::string_view district);
void SearchDatabase(App& app);

}  // namespace kal::core
