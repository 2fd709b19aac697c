// Start-up: the switches, the memory tables, the log name and its files, the main screen,
// the help page and the clock, then the entry cycle.
#include "control/startup.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "control/app.h"
#include "control/call_lookup.h"
#include "control/clock_tick.h"
#include "control/commands.h"
#include "control/contact_scoring.h"
#include "control/contest_recording.h"
#include "control/entry_cycle.h"
#include "control/idle_work.h"
#include "control/keyer.h"
#include "control/parameter_file.h"
#include "control/results.h"
#include "control/rig_control.h"
#include "control/station_net.h"
#include "control/tick_steps.h"
#include "core/cabrillo_settings.h"
#include "core/call_database.h"
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "core/district_table.h"
#include "core/frequency_file.h"
#include "core/unconfirmed_save.h"
#include "platform/files/file_lock.h"
#include "platform/files/file_ops.h"
#include "scoring/duplicate_check.h"
#include "scoring/score_tally.h"
#include "screens/log_name_prompt.h"
#include "screens/main_screen.h"
#include "screens/notice_line.h"
#include "screens/shared_files_prompt.h"

namespace kal::control {
namespace {

constexpr std::string_view kRejectedNameChars = "()*+,./:;<=>?[\\]";
constexpr int kMaxLogName = 8;
constexpr const char* kRefusedNote = " (none of ( ) * + , . / : ; < = > ? [ \\ ]), Esc leaves";

// The run's switches and tallies as a new run starts them.
void ResetForNewRun(App& app) {
  app.slot.currentPeriod = 1;
  app.switches.chkOn = false;
  app.switches.dbaseOn = false;
  app.tally.periodPoints = {};
  app.workedTime.running = true;
  app.editor.insertMode = false;
}

// What became of a line typed at the prompt: the log name, or a note on why it is not one.
struct TypedName {
  std::string name;  // accepted as it is
  std::string cut;   // cut to 8 characters: taken when Enter follows on an empty line
  std::string note;
};

// A name typed at the prompt: without blanks, in capitals as on the command line, at most
// 8 characters, none of the refused ones.
TypedName TypedLogName(std::string_view line) {
  std::string name = console::UpperCase(console::RemoveChar(line, ' '));
  if (name.size() > static_cast<size_t>(kMaxLogName)) {
    std::string cut = name.substr(0, kMaxLogName);
    if (!IsValidLogName(cut)) return {"", "", name + " cannot be a log name" + kRefusedNote};
    return {"", cut, "Cut to 8 characters: " + cut + " - Enter takes it, or type another name"};
  }
  if (name.empty()) return {"", "", "Type a log name of 1 to 8 characters, or Esc to leave"};
  if (!IsValidLogName(name)) return {"", "", name + " cannot be a log name" + kRefusedNote};
  return {name, "", ""};
}

// The log name from the prompt; Ctrl-C, Ctrl-D or Esc on an empty line there ends the run,
// nothing written.
std::string AskLogName(console::Console& c) {
  screens::ShowLogNamePrompt(c);
  std::string offered;  // a name cut to 8 characters, taken by an empty line
  for (;;) {
    std::optional<std::string> line = screens::ReadLogNameLine(c);
    if (!line) throw ProgramEnd{0};
    if (line->empty() && !offered.empty()) return offered;
    TypedName typed = TypedLogName(*line);
    if (!typed.name.empty()) return typed.name;
    offered = typed.cut;
    screens::ShowLogNameNote(c, typed.note);
  }
}

// The command-line name, upper-cased and cut to 8; empty when it cannot form file names.
std::string CommandLineName(std::string_view argument) {
  std::string name = console::UpperCase(argument.substr(0, kMaxLogName));
  return IsValidLogName(name) ? name : std::string();
}

void SizeMemoryTables(App& app) {
  core::CreateRecordSlots(app.log, app.freeMemory);
  if (app.log.capacity == 0) {
    platform::Fail(platform::kErrorOutOfMemory, "start-up: no memory for the log");
  }
  app.db.dbCapacity = core::DatabaseCapacityFor(app.freeMemory);
}

// A damaged log file can leave a band or period that indexes nothing.
void KeepBandAndPeriodInRange(OperatingSlot& slot) {
  if (slot.currentBand < 1 || slot.currentBand > 2) slot.currentBand = 1;
  if (slot.currentPeriod < 1 || slot.currentPeriod > 3) slot.currentPeriod = 1;
}

void DrawMainScreen(App& app) {
  screens::ClearWholeScreen(app.console);
  screens::DrawLogFrame(app.console);
  ReadParameterFile(app);
  if (platform::OwnFileExists(app.names.logFileName, "LoadLog")) {
    core::LoadLog(app.log, app.names.logFileName, app.slot.currentBand, app.slot.currentPeriod);
    // The tallies are a count of the stored contacts, the same as after every change.
    scoring::RecountLog(app.log, app.header.ownDistrict.view(), app.tally, app.worked);
    app.frequencies = core::ReadFrequencies(core::FrequencyFileName(app.names.logName),
                                            app.log.records, app.log.nextIndex - 1);
    KeepBandAndPeriodInRange(app.slot);
    app.view.currentRow = static_cast<uint8_t>(screens::FillLogWindow(app.console, app.log));
    app.log.currentIndex = app.log.nextIndex;
  }
  LoadCallDatabase(app.db, app.switches.dbaseOn);
  app.changed.statistics = true;
  screens::DrawHeaderBox(app.console, app.names.logName, app.header.ownCall.view(),
                         app.switches.dbaseOn, app.switches.chkOn);
}

// Files with other names (a backup made with cp -al): the operator is told and asked; each
// then gets a private copy, or the run stops with the report on the first.
void SeparateSharedFiles(console::Console& c, const std::vector<std::string>& names) {
  std::vector<screens::SharedFile> shared;
  for (const std::string& name : names) {
    if (platform::HasOtherNames(name)) shared.push_back({name, platform::NameCount(name)});
  }
  if (shared.empty()) return;
  if (!screens::AskPrivateCopies(c, shared)) {
    platform::FailNotAFile(shared.front().name, platform::NotAFileKind(shared.front().name),
                           "start-up");
  }
  for (const screens::SharedFile& file : shared) platform::MakePrivateCopy(file.name, "start-up");
  screens::ClearWholeScreen(c);
}

// Before anything is written: the directory takes new files and renames, and none of the
// files the run may write (the log and its companions, the exports) is a link or another kind
// of file than a regular one; one with other names is copied apart when the operator agrees.
// NAME.FRQ is written only with rig control.
void RequireUsableFiles(App& app) {
  platform::RequireWritableDirectory("start-up");
  const std::string& log = app.names.logName;
  std::vector<std::string> names = {app.names.logFileName,
                                    app.names.parFileName,
                                    std::string(core::kCallDatabaseFile),
                                    core::CabrilloSettingsFileName(log),
                                    log + ".CHK",
                                    log + ".FIL",
                                    log + ".ADI",
                                    log + ".CBR",
                                    core::TaughtCallsFileName(log)};
  if (app.rig.radio != nullptr) names.push_back(core::FrequencyFileName(log));
  for (const std::string& name : names) {
    if (!platform::HasOtherNames(name)) platform::OwnFileExists(name, "start-up");
  }
  // NAME.FRQ with other names is not read (its frequencies would be lost to this run's
  // exports): it is copied apart with the others, with rig control or without.
  if (app.rig.radio == nullptr) names.push_back(core::FrequencyFileName(log));
  SeparateSharedFiles(app.console, names);
}

// "2 RECORDS BLANK/DAMAGED: 5, 9", or "... FROM 5" when the numbers do not fit the notice.
std::string UnusableRecordsNotice(const std::vector<int>& slots) {
  const std::string count =
      std::to_string(slots.size()) + (slots.size() == 1 ? " record" : " records");
  std::string listed;
  for (int slot : slots) listed += (listed.empty() ? "" : ", ") + std::to_string(slot);
  const std::string notice = count + " blank/damaged: " + listed;
  if (notice.size() <= screens::kNoticeWidth) return notice;
  return count + " blank/damaged from " + std::to_string(slots.front());
}

// The one notice the start leaves on the notice line, the most urgent first: a contact whose
// save was not confirmed (told once: its note is removed), records that are blank or cannot
// be contacts (CHECKLOG lists them), a NAME.PAR or CALLS.DAT read only in part, a full log.
void ShowStartupNotice(App& app) {
  const std::string note = core::UnconfirmedSaveFileName(app.names.logFileName);
  if (std::optional<core::UnconfirmedSave> save =
          core::FindUnconfirmedSave(app.log, app.names.logFileName)) {
    screens::ShowNotice(app.console, core::UnconfirmedSaveNotice(*save));
    platform::RemoveOwnFile(note);
    return;
  }
  platform::RemoveOwnFile(note);  // a note that cannot be read tells nothing
  const std::vector<int> unusable = core::UnusableRecords(app.log);
  if (!unusable.empty()) {
    screens::ShowNotice(app.console, UnusableRecordsNotice(unusable));
    return;
  }
  if (app.started.parFileCutShort) {
    screens::ShowNotice(app.console, app.names.parFileName + " over 4 KB: its start read");
    return;
  }
  if (app.switches.dbaseOn && app.db.fileTooLarge) {
    screens::ShowNotice(app.console, core::kDatabaseTooLargeNotice);
    return;
  }
  // A full log opens on its command line; records beyond the slots stay in the file (the
  // rewrite at quit keeps them).
  if (app.log.OnCommandLine()) screens::ShowNotice(app.console, LogFullNotice(app.log));
}

}  // namespace

bool IsValidLogName(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(kMaxLogName)) return false;
  for (char ch : name) {
    auto byte = static_cast<unsigned char>(ch);
    if (byte < 33 || kRejectedNameChars.find(ch) != std::string_view::npos) return false;
  }
  return true;
}

void RunLogger(App& app, const std::optional<std::string>& logNameArgument) {
  // The quit, a fatal error and a stop from outside all leave through here.
  TransmitterGuard transmitter{app};
  console::Console& c = app.console;
  ResetForNewRun(app);
  StartTick(app, StartupTick());
  app.districts = core::LoadDistrictTable(core::kDistrictFile);
  screens::ClearWholeScreen(c);
  SizeMemoryTables(app);
  app.log.currentIndex = 1;
  app.log.nextIndex = 1;
  app.view.currentRow = 1;

  std::string name = logNameArgument ? CommandLineName(*logNameArgument) : std::string();
  if (name.empty()) name = AskLogName(c);
  app.slot.currentBand = 1;
  app.names.logName = name;
  app.names.parFileName = name + ".PAR";
  app.names.logFileName = name + ".LOG";
  // One writer per log: held until the run ends, in whatever way it ends.
  app.logLock = platform::LockLogOrFail(name);
  RequireUsableFiles(app);

  if (!platform::OwnFileExists(app.names.parFileName, "start-up")) EnterContestHeader(app);
  DrawMainScreen(app);
  app.started.filesLoaded = true;
  StartNet(app);
  // The main screen is whole before the help page opens over it.
  ShowChangedStatistics(app);
  RunCommand(app, "HELP");
  CheckDuplicate(app, "", "20", 1);
  ShowStartupNotice(app);
  screens::UseLogWindow(c);
  InstallIdleWork(app);
  InstallKeyer(app);
  StartRecording(app.recording, app.names.logName);
  // The main screen's tick takes over from the start-up's.
  StartTick(app, MainScreenTick());
  control::ConfirmTime(app);
  EntryCycle(app);
}

}  // namespace kal::control
