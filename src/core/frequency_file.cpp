/*
 * Keeps the frequency of each contact slot in text entries of fixed size, so that the slot number
 * alone gives the file offset. An entry repeats its contact's date and time, and reading drops the
 * frequency when they differ from the record's. In the slot table 0 stands for "not known", and
 * the update after a log rewrite skips such slots.
 */
#include "core/frequency_file.h"

#include <algorithm>

#include "platform/files/file_ops.h"

namespace kal::core {
namespace {

constexpr std::size_t kHzDigits = 10;
constexpr uint64_t kMaxHz = 4'294'967'295;

// DDMMYY HHMM of the record, blank-filled to its widths.
std::string Stamp(const QsoRecord& record) {
  std::string date = record.date.str();
  std::string time = record.time.str();
  // Longer text is cut as well, so the stamp has 11 characters whatever the record holds and the
  // entry keeps its length.
  date.resize(6, ' ');
  time.resize(4, ' ');
  return date + " " + time;
}

}  // namespace

std::string FrequencyFileName(std::string_view logName) {
  return std::string(logName) + ".FRQ";
}

std::string FrequencyEntry(uint32_t hz, const QsoRecord& record) {
  std::string digits = std::to_string(hz);
  // A uint32_t has at most 10 digits, so the subtraction cannot wrap. 3520000 becomes
  // "0003520000", and 10 + 1 + 11 + 2 bytes make the 24 of an entry.
  return std::string(kHzDigits - digits.size(), '0') + digits + " " + Stamp(record) + "\r\n";
}

std::optional<uint32_t> EntryFrequency(std::string_view entry, const QsoRecord& record) {
  if (entry.size() != kFrequencyEntryBytes || entry.substr(kFrequencyEntryBytes - 2) != "\r\n") {
    return std::nullopt;
  }
  if (entry[kHzDigits] != ' ' || entry.substr(kHzDigits + 1, 11) != Stamp(record)) {
    return std::nullopt;
  }
  uint64_t hz = 0;
  for (char ch : entry.substr(0, kHzDigits)) {
    if (ch < '0' || ch > '9') return std::nullopt;
    hz = hz * 10 + static_cast<uint64_t>(ch - '0');
  }
  // Ten digits can reach 9999999999, so the range is checked before the cast narrows the value.
  if (hz == 0 || hz > kMaxHz) return std::nullopt;
  return static_cast<uint32_t>(hz);
}

SlotFrequencies ReadFrequencies(const std::string& fileName, const std::vector<QsoRecord>& records,
                                int loaded) {
  SlotFrequencies result;
  // Every record gets a value, so contacts past the loaded ones or past the end of a short file
  // read as 0.
  result.hz.assign(records.size(), 0);
  const std::size_t wanted =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(loaded, 0)), records.size());
  // Only the entries of the loaded contacts are read, however long the file is.
  const std::string bytes =
      platform::ReadCompanionFile(fileName, wanted * kFrequencyEntryBytes).value_or("");
  // A trailing fragment shorter than an entry is ignored.
  for (std::size_t i = 0; (i + 1) * kFrequencyEntryBytes <= bytes.size(); ++i) {
    std::string_view entry(bytes.data() + i * kFrequencyEntryBytes, kFrequencyEntryBytes);
    result.hz[i] = EntryFrequency(entry, records[i]).value_or(0);
  }
  return result;
}

void SaveFrequencyAtSlot(const std::string& fileName, int slot, uint32_t hz,
                         const QsoRecord& record) {
  // Slots count from 1, so slot 3 starts at byte 48; slot 0 would wrap to a huge offset.
  platform::WriteAt(fileName, static_cast<uint64_t>(slot - 1) * kFrequencyEntryBytes,
                    FrequencyEntry(hz, record), "SaveFrequencyAtSlot");
}

bool KeepFrequenciesWithContacts(const std::string& fileName, const SlotFrequencies& frequencies,
                                 const std::vector<QsoRecord>& records, int stored) {
  const std::size_t slots = std::min(
      {static_cast<std::size_t>(std::max(stored, 0)), records.size(), frequencies.hz.size()});
  if (!platform::NotAFileKind(fileName).empty()) return false;
  std::string bytes;
  // A missing file is no failure: bytes stays empty and each known frequency is written.
  if (platform::FileExists(fileName)) {
    // Only the entries of the slots are read, however long the file is.
    std::optional<std::string> read =
        platform::ReadCompanionFile(fileName, slots * kFrequencyEntryBytes);
    if (!read) return false;
    bytes = std::move(*read);
  }
  try {
    for (std::size_t i = 0; i < slots; ++i) {
      const uint32_t hz = frequencies.hz[i];
      if (hz == 0) continue;
      const std::string entry = FrequencyEntry(hz, records[i]);
      const std::size_t at = i * kFrequencyEntryBytes;
      if (at + kFrequencyEntryBytes <= bytes.size() &&
          std::string_view(bytes).substr(at, kFrequencyEntryBytes) == entry) {
        continue;
      }
      SaveFrequencyAtSlot(fileName, static_cast<int>(i) + 1, hz, records[i]);
    }
  } catch (const platform::FatalError&) {
    // Entries written before the error stay in the file.
    return false;
  }
  return true;
}

uint32_t FrequencyOf(const SlotFrequencies& frequencies, int slot) {
  if (slot < 1 || static_cast<std::size_t>(slot) > frequencies.hz.size()) return 0;
  return frequencies.hz[static_cast<std::size_t>(slot - 1)];
}

int BandOfFrequency(int64_t hz) {
  // Both ends belong to the band: 3800000 gives 1, 3800001 gives 0.
  if (hz >= 3'500'000 && hz <= 3'800'000) return 1;
  if (hz >= 7'000'000 && hz <= 7'200'000) return 2;
  return 0;
}

uint32_t ContactFrequency(const SlotFrequencies& frequencies, int slot, const QsoRecord& record) {
  uint32_t hz = FrequencyOf(frequencies, slot);
  // A contact whose band index is 1 gets 0 for 7050000, which lies in band 2.
  return hz != 0 && BandOfFrequency(hz) == BandIndex(record.band.view()) ? hz : 0;
}

}  // namespace kal::core
