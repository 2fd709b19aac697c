#pragma once
// The radio's frequency of each contact, in a companion file next to the log (NAME.FRQ):
// one fixed-size text entry per slot, "FFFFFFFFFF DDMMYY HHMM" and CR LF, the frequency in
// Hz. An entry counts only while the contact in its slot has that date and time, so a file
// left from another log, a short file or a damaged entry only means "frequency not known".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/qso_record.h"

namespace kal::core {

inline constexpr std::size_t kFrequencyEntryBytes = 24;

// The frequencies known for the slots: hz[i - 1] for slot i, 0 when not known.
struct SlotFrequencies {
  std::vector<uint32_t> hz;
};

std::string FrequencyFileName(std::string_view logName);
// The entry of a slot as stored.
std::string FrequencyEntry(uint32_t hz, const QsoRecord& record);
// The frequency an entry gives a record; nothing when the entry is damaged or belongs to
// another contact.
std::optional<uint32_t> EntryFrequency(std::string_view entry, const QsoRecord& record);
// Reads the file for the loaded records (no more of it than their entries); a missing,
// unreadable or damaged file, or one that is no plain regular file, gives what it can and
// never fails.
SlotFrequencies ReadFrequencies(const std::string& fileName, const std::vector<QsoRecord>& records,
                                int loaded);
// Writes a slot's entry at its offset and flushes it to disk.
void SaveFrequencyAtSlot(const std::string& fileName, int slot, uint32_t hz,
                         const QsoRecord& record);
// After a rewrite of the log: the entry of every slot up to `stored` with a known frequency
// whose contact's date or time has changed (an Alt-F correction) is written again, so that the
// frequency stays with its contact. Other entries are left as they are. False when the file
// could not be read or written (no plain file under the name, a full disk): the log is
// complete without it, so this never ends the run.
bool KeepFrequenciesWithContacts(const std::string& fileName, const SlotFrequencies& frequencies,
                                 const std::vector<QsoRecord>& records, int stored);
// The frequency of a slot, 0 when not known.
uint32_t FrequencyOf(const SlotFrequencies& frequencies, int slot);
// The band of a frequency: 1 for 3500-3800 kHz, 2 for 7000-7200 kHz, else 0.
int BandOfFrequency(int64_t hz);
// The frequency of a contact for the exports: known and inside the contact's band, else 0.
uint32_t ContactFrequency(const SlotFrequencies& frequencies, int slot, const QsoRecord& record);

}  // namespace kal::core
