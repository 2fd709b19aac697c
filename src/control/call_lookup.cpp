#include "control/call_lookup.h"

#include <algorithm>

#include "control/app.h"
#include "platform/files/file_ops.h"
#include "screens/call_matches.h"
#include "screens/database_search.h"
#include "screens/field_editors.h"

namespace kal::control {

void LookUpCall(App& app, std::string_view call) {
  const std::vector<std::string_view> matches = core::LookUpCall(app.db, call);
  // Below the contacts the check listed, so that their numbers stay readable.
  screens::ShowCallLookup(app.console, matches, app.view.listedContacts + 1);
  core::ContestLog& log = app.log;
  const bool newLine =
      log.OnNewLine() && log.currentIndex >= 1 && log.currentIndex <= log.records.size();
  if (!newLine || matches.empty()) return;
  core::QsoRecord& record = log.Current();
  if (app.view.lastExit == console::kExitCheckAgain) {
    record.district.clear();
  } else {
    const std::string_view info = matches.back();
    record.district.assign(info.substr(0, std::min<std::size_t>(info.size(), 2)));
  }
}

void LearnCall(App& app, std::string_view call, std::string_view district) {
  if (core::LearnCall(app.db, app.switches.dbaseOn, call, district)) {
    screens::ShowDatabaseFullNotice(app.console);
  }
}

void SearchCallDatabase(App& app) {
  if (!app.switches.dbaseOn) return;
  screens::SearchDatabase(app.console, app.db);
  screens::ShowModeCursor(app.console, app.editor);
}

void LoadCallDatabase(core::CallDatabase& db, bool dbaseOn) {
  core::LoadCallDatabase(db, dbaseOn, core::kCallDatabaseFile);
}

// The calls this log taught are listed before CALLS.DAT takes them, so that a stop between
// the two leaves a listed call that CALLS.DAT does not hold, never the other way round. The
// list is a companion file: a failure to keep it (no plain file under its name, a full disk)
// never stops CALLS.DAT from being saved.
void SaveCallDatabase(core::CallDatabase& db, const std::string& logName) {
  if (db.fileTooLarge) return;  // only its start was read: left as it is
  if (!db.taught.empty()) {
    const std::string file = core::TaughtCallsFileName(logName);
    if (platform::NotAFileKind(file).empty()) {
      const std::optional<std::string> old =
          platform::FileExists(file) ? platform::ReadCompanionFile(file, core::kMaxTaughtCallsBytes)
                                     : std::optional<std::string>("");
      try {
        if (old)
          platform::ReplaceFile(file, core::TaughtCallsText(*old, db.taught), "SaveCallDatabase");
      } catch (const platform::FatalError&) {
      }
    }
    db.taught.clear();
  }
  core::SaveCallDatabase(db, core::kCallDatabaseFile);
}

}  // namespace kal::control
