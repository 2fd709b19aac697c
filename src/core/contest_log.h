#pragma once
// The contact slots of the run and the log file of 56-byte records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/qso_record.h"

namespace kal::core {

inline constexpr int kMaxLogCapacity = 1000;

struct ContestLog {
  std::vector<QsoRecord> records;  // slot i is records[i - 1]
  uint16_t capacity = 0;
  uint16_t currentIndex = 1;      // the line being edited
  uint16_t nextIndex = 1;         // the first slot never saved
  uint32_t recordsNotLoaded = 0;  // records in the file beyond capacity (kept on disk)
  // The line below the last slot of a full log: it takes commands only and is never saved.
  QsoRecord commandLine{};

  QsoRecord& Slot(int i) { return records[static_cast<size_t>(i - 1)]; }
  const QsoRecord& Slot(int i) const { return records[static_cast<size_t>(i - 1)]; }
  bool OnCommandLine() const { return currentIndex > records.size(); }
  // The current line is the new one, not a saved contact.
  bool OnNewLine() const { return currentIndex == nextIndex; }
  QsoRecord& Current() { return OnCommandLine() ? commandLine : Slot(currentIndex); }
};

// Slots for a free-memory figure: bytes div 90, at most 1000.
uint16_t LogCapacityFor(uint32_t freeBytes);
// Sizes the slots from the free memory (which then shrinks by what they take) and fills them.
void CreateRecordSlots(ContestLog& log, uint32_t& freeMemory);
// Loads the log file (whole records only, at most capacity, none of a torn tail of zero
// records at its end: new contacts go where the real log ends). The band and period of the last
// contact loaded become the current ones (a period outside 1..3 never does).
void LoadLog(ContestLog& log, const std::string& fileName, int& currentBand, int& currentPeriod);
// The whole records of a log file's bytes up to its torn tail (zero records at its end).
std::size_t RecordsBeforeTornTail(std::string_view bytes);
// The loaded contacts that are blank or cannot be contacts (RecordStateOf), by slot.
std::vector<int> UnusableRecords(const ContestLog& log);
// Writes the slot's 56 bytes at its offset in the log file and flushes them to disk.
void SaveRecordAtSlot(const ContestLog& log, const std::string& fileName, int slot);
// 2 when the district is empty, else 1 when the number received is empty, else 0.
int CheckLineComplete(const ContestLog& log, int slot);
// The whole-log rewrite at quit: slots 1..nextIndex-1, then any records that did not fit.
void RewriteLog(const ContestLog& log, const std::string& fileName);

}  // namespace kal::core
