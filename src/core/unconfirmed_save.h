#pragma once
// A contact whose save was not confirmed: its flush to disk failed, so it may or may not be in
// the log. A note next to the log (NAME.UNC) keeps it for the next start, which tells the
// operator whether the contact is in the log after all, so that it is neither lost unseen nor
// logged twice.
#include <optional>
#include <string>
#include <string_view>

#include "core/contest_log.h"

namespace kal::core {

// NAME.UNC beside NAME.LOG.
std::string UnconfirmedSaveFileName(std::string_view logFileName);
// Writes the note on the slot's record (whole or not at all); never fails, as the disk that
// just failed may fail again and the report of the failure matters more.
void NoteUnconfirmedSave(const std::string& logFileName, int slot, std::string_view recordBytes);

struct UnconfirmedSave {
  int slot = 0;
  std::string call;
  bool inLog = false;  // the loaded log holds the record as it was saved
};

// The note, checked against the loaded log; none without a usable note.
std::optional<UnconfirmedSave> FindUnconfirmedSave(const ContestLog& log,
                                                   const std::string& logFileName);
// What the start-up notice says about it.
std::string UnconfirmedSaveNotice(const UnconfirmedSave& save);

}  // namespace kal::core
