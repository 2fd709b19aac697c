#include "control/contest_reports.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "control/app.h"
#include "control/clock_tick.h"
#include "control/commands.h"
#include "control/log_outputs.h"
#include "control/station_net.h"
#include "core/call_database.h"
#include "core/log_check.h"
#include "output/cabrillo.h"
#include "platform/files/file_ops.h"
#include "scoring/rate.h"
#include "screens/cabrillo_form.h"
#include "screens/field_editors.h"
#include "screens/log_check_popup.h"
#include "screens/rate_popup.h"

namespace kal::control {
namespace {

std::string Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A header field as the operators' list, when it is one that fits the form's field.
std::optional<std::string> OperatorsFrom(std::string_view field) {
  std::optional<std::string> list = core::OperatorList(Trimmed(field));
  if (list && list->size() > core::kMaxCabrilloValue) return std::nullopt;
  return list;
}

// The remembered answers, or for a log that has none the header's operator (or the own call
// when the operator is no call sign).
core::CabrilloSettings StartingSettings(App& app) {
  const std::string file = core::CabrilloSettingsFileName(app.names.logName);
  if (app.cabrillo.power.empty()) app.cabrillo = core::ReadCabrilloSettings(file);
  core::CabrilloSettings start = app.cabrillo;
  if (start.operators.empty()) {
    start.operators = OperatorsFrom(app.header.operatorName.view())
                          .value_or(OperatorsFrom(app.header.ownCall.view()).value_or(""));
  }
  return start;
}

// The calls of CALLS.DAT on disk that stand for real stations: those this log taught it
// (NAME.LRN) are left out, so that a slip learned at the last quit is still told.
std::vector<std::string> KnownStationCalls(const std::string& logName) {
  std::vector<std::string> known;
  if (platform::FileExists(core::kCallDatabaseFile)) {
    known = core::DatabaseCalls(
        platform::ReadFileStart(core::kCallDatabaseFile, core::kMaxDatabaseFileBytes, "CheckLog")
            .bytes);
  }
  if (known.empty()) return known;
  const std::vector<std::string> listed = core::DatabaseCalls(
      platform::ReadCompanionFile(core::TaughtCallsFileName(logName), core::kMaxTaughtCallsBytes)
          .value_or(""));
  const std::unordered_set<std::string> taught(listed.begin(), listed.end());
  std::erase_if(known, [&taught](const std::string& call) { return taught.count(call) != 0; });
  return known;
}

// The index of KnownStationCalls, read again only when CALLS.DAT or NAME.LRN changed.
const core::CallIndex& KnownStationIndex(KnownStations& known, const std::string& logName) {
  std::optional<platform::FileStamp> database = platform::StampOf(core::kCallDatabaseFile);
  std::optional<platform::FileStamp> taught = platform::StampOf(core::TaughtCallsFileName(logName));
  if (!known.read || database != known.database || taught != known.taught) {
    known.index = core::KnownCallIndex(KnownStationCalls(logName));
    known.database = database;
    known.taught = taught;
    known.read = true;
  }
  return known.index;
}

// Writes a companion file the contest never needs; a failure (a link or FIFO planted under
// its name, a full disk) is reported to the caller instead of ending the run.
bool ReplaceCompanionFile(const std::string& name, std::string_view bytes, std::string_view place) {
  try {
    platform::ReplaceFile(name, bytes, place);
    return true;
  } catch (const platform::FatalError&) {
    return false;
  }
}

}  // namespace

void ShowRate(App& app) {
  std::optional<int64_t> now = scoring::MinuteOf(control::QsoDateText(app.clock, app.clockState),
                                                 control::QsoTimeText(app.clock, app.clockState));
  screens::ShowRatePopup(app.console, scoring::ComputeRate(app.log, now.value_or(0)));
  screens::ShowModeCursor(app.console, app.editor);
}

bool CheckLogCommand(App& app) {
  std::string text;
  bool written = false;
  {
    WorkingNotice working(app.console);
    std::vector<core::CheckFinding> findings = core::CheckLog(
        app.log, KnownStationIndex(app.knownStations, app.names.logName), app.frequencies);
    // A station of several computers: the dupes its order makes, and what the bucket held
    // that was not sound.
    const std::vector<core::CheckFinding> station = StationCheckFindings(app);
    findings.insert(findings.end(), station.begin(), station.end());
    std::stable_sort(findings.begin(), findings.end(),
                     [](const auto& a, const auto& b) { return a.contact < b.contact; });
    text = core::CheckFileText(app.names.logName, findings);
    for (const std::string& fault : NetFaults(app.net)) text += fault + "\r\n";
    written = ReplaceCompanionFile(app.names.logName + ".CHK", text, "CheckLog");
  }

  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  screens::ShowLogCheckPopup(app.console, lines);
  screens::ShowModeCursor(app.console, app.editor);
  return written;
}

namespace {

// The contacts the Cabrillo file leaves out, each named with what to correct.
void ShowContactsNotWritten(App& app, const std::vector<int>& slots) {
  std::vector<std::string> lines = {
      "Not in " + app.names.logName + ".CBR: no real time or date. Correct them with Alt-F", ""};
  for (int slot : slots) {
    const core::QsoRecord& r = app.log.Slot(slot);
    lines.push_back(
        core::FindingText({slot, core::CheckKind::kImpossibleTime, Trimmed(r.call.view()),
                           "time \"" + r.time.str() + "\", date \"" + r.date.str() + "\""}));
  }
  screens::ShowLogCheckPopup(app.console, lines, " CABRILLO ");
  screens::ShowModeCursor(app.console, app.editor);
}

}  // namespace

namespace {

// The transmitters the Cabrillo file will count: the whole station's on the network.
std::size_t CabrilloTransmitters(App& app) {
  if (app.net.link == nullptr) return 1;
  CountWholeStation(app);
  output::ContestRecords whole = ContestRecordsOf(app);
  whole.others = &app.net.others;
  whole.station = app.net.station;
  whole.order = &app.net.count.order;
  return output::TransmitterCount(whole);
}

}  // namespace

bool CabrilloCommand(App& app) {
  app.cabrillo =
      screens::AskCabrilloSettings(app.console, StartingSettings(app), CabrilloTransmitters(app));
  screens::ShowModeCursor(app.console, app.editor);  // the power choice leaves the normal cursor
  const bool kept =
      ReplaceCompanionFile(core::CabrilloSettingsFileName(app.names.logName),
                           core::CabrilloSettingsText(app.cabrillo), "CabrilloCommand");
  {
    WorkingNotice working(app.console);
    ExportCabrillo(app);
  }
  const std::vector<int> notWritten = output::ContactsNotWritten(app.log);
  if (!notWritten.empty()) ShowContactsNotWritten(app, notWritten);
  return kept;
}

}  // namespace kal::control
