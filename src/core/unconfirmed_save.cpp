/*
 * Keeps one record with its slot number in a small file beside the log and later tells whether the
 * loaded log holds it. FindUnconfirmedSave accepts only the exact layout that NoteUnconfirmedSave
 * writes and returns none for anything else. UnconfirmedSaveNotice then words the result.
 */
#include "core/unconfirmed_save.h"

#include "platform/files/file_ops.h"

namespace kal::core {
namespace {

// The note: the slot number and a line end, then the record's 56 bytes.
constexpr std::size_t kMaxNoteBytes = 16 + kRecordBytes;

}  // namespace

std::string UnconfirmedSaveFileName(std::string_view logFileName) {
  // Without a dot rfind gives npos, and substr then keeps the whole name.
  const std::size_t dot = logFileName.rfind('.');
  return std::string(logFileName.substr(0, dot)) + ".UNC";
}

void NoteUnconfirmedSave(const std::string& logFileName, int slot, std::string_view recordBytes) {
  try {
    platform::ReplaceFile(UnconfirmedSaveFileName(logFileName),
                          std::to_string(slot) + "\r\n" + std::string(recordBytes),
                          "NoteUnconfirmedSave");
  } catch (const platform::FatalError&) {
    // The failure being reported is the one that counts.
  }
}

std::optional<UnconfirmedSave> FindUnconfirmedSave(const ContestLog& log,
                                                   const std::string& logFileName) {
  const std::optional<std::string> note =
      platform::ReadCompanionFile(UnconfirmedSaveFileName(logFileName), kMaxNoteBytes);
  if (!note) return std::nullopt;
  // The first CR LF is the right one even if the record bytes contain another, as the slot comes
  // before them. Slot 42 puts it at 2, so the note must be 2 + 2 + kRecordBytes long. At most four
  // digits also keep the sum below from overflowing.
  const std::size_t lineEnd = note->find("\r\n");
  if (lineEnd == std::string::npos || lineEnd == 0 || lineEnd > 4 ||
      note->size() != lineEnd + 2 + kRecordBytes) {
    return std::nullopt;
  }
  int slot = 0;
  for (char ch : note->substr(0, lineEnd)) {
    if (ch < '0' || ch > '9') return std::nullopt;
    slot = slot * 10 + (ch - '0');
  }
  if (slot < 1 || slot > kMaxLogCapacity) return std::nullopt;
  const std::string_view bytes = std::string_view(*note).substr(lineEnd + 2);
  UnconfirmedSave save{slot, RecordFromBytes(bytes).call.str(), false};
  // A slot the log has not reached is not read, and inLog stays false.
  if (slot < log.nextIndex && slot <= static_cast<int>(log.records.size())) {
    // Compares all bytes, so a different contact in the same slot does not pass for this one.
    save.inLog = RecordBytes(log.Slot(slot)) == bytes;
  }
  return save;
}

std::string UnconfirmedSaveNotice(const UnconfirmedSave& save) {
  return "Unconfirmed QSO " + std::to_string(save.slot) + " " + save.call +
         (save.inLog ? ": in log" : ": not saved");
}

}  // namespace kal::core
