#include "core/contest_log.h"

#include <algorithm>

#include "core/unconfirmed_save.h"
#include "platform/files/file_ops.h"

namespace kal::core {

namespace {
constexpr uint32_t kBytesPerSlot = 90;  // each slot's share of free memory
}

// Whole records up to the last one that is not all zero bytes: a run of zero records at the
// very end (what some file systems leave after a power cut) is a torn tail, not contacts, and
// a trailing fragment is no record.
std::size_t RecordsBeforeTornTail(std::string_view bytes) {
  const std::size_t records = bytes.size() / kRecordBytes;
  if (records == 0) return 0;
  const std::size_t lastByte = bytes.find_last_not_of('\0', records * kRecordBytes - 1);
  return lastByte == std::string_view::npos ? 0 : lastByte / kRecordBytes + 1;
}

uint16_t LogCapacityFor(uint32_t freeBytes) {
  return static_cast<uint16_t>(std::min<uint32_t>(freeBytes / kBytesPerSlot, kMaxLogCapacity));
}

void CreateRecordSlots(ContestLog& log, uint32_t& freeMemory) {
  log.capacity = LogCapacityFor(freeMemory);
  // Cannot wrap below zero, since a slot takes 56 bytes but is granted only per 90 free. With
  // 45,000 bytes free, 500 slots take 28,000 and leave 17,000.
  freeMemory -= static_cast<uint32_t>(log.capacity) * kRecordBytes;
  log.records.assign(log.capacity, kZeroRecord);
  for (int i = 1; i <= log.capacity; ++i) log.Slot(i).number.assign(RightAligned(i, 4));
  log.currentIndex = 1;
  log.nextIndex = 1;
  log.recordsNotLoaded = 0;
}

void LoadLog(ContestLog& log, const std::string& fileName, int& currentBand, int& currentPeriod) {
  const std::string bytes = platform::ReadWholeFile(fileName, "LoadLog");
  const std::size_t inFile = RecordsBeforeTornTail(bytes);
  const std::size_t toLoad = std::min<std::size_t>(inFile, log.capacity);
  log.recordsNotLoaded = static_cast<uint32_t>(inFile - toLoad);

  log.currentIndex = 0;
  for (std::size_t k = 0; k < toLoad; ++k) {
    ++log.currentIndex;
    QsoRecord& record = log.Slot(log.currentIndex);
    record = RecordFromBytes(std::string_view(bytes).substr(k * kRecordBytes, kRecordBytes));
    currentBand = BandIndex(record.band.view());
    // A period outside 1..3 (a damaged file) is kept in the record but counted in no period
    // and never becomes the current one.
    if (record.period >= 1 && record.period <= 3) currentPeriod = record.period;
  }
  log.nextIndex = static_cast<uint16_t>(log.currentIndex + 1);
}

void SaveRecordAtSlot(const ContestLog& log, const std::string& fileName, int slot) {
  const QsoRecord& record = log.records.at(static_cast<std::size_t>(slot - 1));
  const std::string bytes = RecordBytes(record);
  try {
    platform::WriteAt(fileName, static_cast<uint64_t>(slot - 1) * kRecordBytes, bytes,
                      "SaveRecordAtSlot", platform::OtherNames::CopiedApart);
  } catch (platform::FatalError& error) {
    if (!error.unconfirmed) throw;
    // The contact is in the file but perhaps not on disk: the report says so, and the next
    // start tells whether it is in the log.
    NoteUnconfirmedSave(fileName, slot, bytes);
    error.place += ": QSO " + std::to_string(slot) + " may or may not be on disk";
    throw;
  }
}

std::vector<int> UnusableRecords(const ContestLog& log) {
  std::vector<int> slots;
  const int stored = std::min<int>(log.nextIndex - 1, static_cast<int>(log.records.size()));
  for (int i = 1; i <= stored; ++i) {
    if (RecordStateOf(log.Slot(i)) != RecordState::Contact) slots.push_back(i);
  }
  return slots;
}

int CheckLineComplete(const ContestLog& log, int slot) {
  const QsoRecord& record = log.Slot(slot);
  if (record.district.empty()) return 2;
  if (record.numberReceived.empty()) return 1;
  return 0;
}

void RewriteLog(const ContestLog& log, const std::string& fileName) {
  const int saved = std::min<int>(log.nextIndex - 1, log.capacity);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::max(saved, 0)) * kRecordBytes);
  for (int i = 1; i <= saved; ++i) bytes += RecordBytes(log.Slot(i));
  // Records that did not fit into memory stay in the file behind the loaded ones.
  if (log.recordsNotLoaded > 0 && platform::OwnFileExists(fileName, "RewriteLog")) {
    const std::string old = platform::ReadWholeFile(fileName, "RewriteLog");
    const std::size_t keepFrom = static_cast<std::size_t>(log.capacity) * kRecordBytes;
    const std::size_t keepTo = RecordsBeforeTornTail(old) * kRecordBytes;
    if (keepTo > keepFrom) bytes.append(old, keepFrom, keepTo - keepFrom);
  }
  platform::ReplaceFile(fileName, bytes, "RewriteLog");
}

}  // namespace kal::core
