#pragma once
// The call database during the run: the lookup of the typed call, learning the stored one,
// the Alt-D search, and the file read and written with DBASE.
#include <string>
#include <string_view>

#include "core/call_database.h"

namespace kal {
struct App;
}

namespace kal::control {

// Shows the database's matches of the call; on a new line the district of the last match is
// filled in (cleared when the call field was left to check again).
void LookUpCall(App& app, std::string_view call);
// Learns the stored call while DBASE is on; tells the operator once when it no longer fits.
void LearnCall(App& app, std::string_view call, std::string_view district);
// Alt-D while DBASE is on.
void SearchCallDatabase(App& app);
// CALLS.DAT, read when DBASE is on.
void LoadCallDatabase(core::CallDatabase& db, bool dbaseOn);
// CALLS.DAT written, after the calls this log taught are listed in its NAME.LRN.
void SaveCallDatabase(core::CallDatabase& db, const std::string& logName);

}  // namespace kal::control
