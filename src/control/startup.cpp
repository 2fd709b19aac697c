// Start-up: the switches, the memory tables, the log name and its files, the main screen,
// the help page and the clock, then the entry cycle.
#include "control/startup.h"

#include <string>

#include "console/console.h"
#include "control/app.h"
#include "control/call_lookup.h"
#include "control/clock_tick.h"
#include "control/commands.h"
#include "control/contact_scoring.h"
#include "control/entry_cycle.h"
#include "control/keyer.h"
#include "control/parameter_file.h"
#include "control/rig_control.h"
#include "control/station_net.h"
#include "core/call_database.h"
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "core/district_table.h"
#include "core/frequency_file.h"
#include "platform/file_lock.h"
#include "platform/file_ops.h"
#include "scoring/duplicate_check.h"
#include "scoring/score_tally.h"
#include "screens/main_screen.h"

namespace kal::control {
namespace {

constexpr std::string_view kLogNamePrompt = "Enter file name (max. 8 char) : ";
constexpr std::string_view kRejectedNameChars = "()*+,./:;<=>?[\\]";
constexpr int kMaxLogName = 8;

void ClearWholeScreen(console::Console& c) {
  console::SetWindow(c, 1, 1, 80, 25);
  console::ClearWindow(c);
}

// The run's switches and tallies as a new run starts them.
void ResetRunState(App& app) {
  app.run.currentPeriod = 1;
  app.run.chkOn = false;
  app.run.dbaseOn = false;
  app.tally.periodPoints = {};
  app.run.workedTimeRunning = true;
  app.editor.insertMode = false;
}

// A name typed at the prompt: its first 8 characters without blanks, or empty when refused.
std::string AcceptTypedName(std::string_view line) {
  std::string name = console::RemoveChar(line.substr(0, kMaxLogName), ' ');
  return IsValidLogName(name) ? name : std::string();
}

std::string AskLogName(App& app) {
  console::WriteLineEnd(app.console);
  console::WriteText(app.console, kLogNamePrompt);
  std::string name;
  while (name.empty()) name = AcceptTypedName(console::ReadLine(app.console, kMaxLogName));
  return name;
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
void KeepBandAndPeriodInRange(App& app) {
  if (app.run.currentBand < 1 || app.run.currentBand > 2) app.run.currentBand = 1;
  if (app.run.currentPeriod < 1 || app.run.currentPeriod > 3) app.run.currentPeriod = 1;
}

void DrawMainScreen(App& app) {
  ClearWholeScreen(app.console);
  screens::DrawLogFrame(app.console);
  ReadParameterFile(app);
  if (platform::OwnFileExists(app.run.logFileName, "LoadLog")) {
    core::LoadLog(app.log, app.run.logFileName, app.run.currentBand, app.run.currentPeriod);
    // The tallies are a count of the stored contacts, the same as after every change.
    scoring::RecountLog(app.log, app.header.ownDistrict.view(), app.tally, app.worked);
    app.frequencies = core::ReadFrequencies(core::FrequencyFileName(app.run.logName),
                                            app.log.records, app.log.nextIndex - 1);
    KeepBandAndPeriodInRange(app);
    app.run.currentRow = static_cast<uint8_t>(screens::FillLogWindow(app.console, app.log));
    app.log.currentIndex = app.log.nextIndex;
  }
  LoadCallDatabase(app);
  ShowStatistics(app);
  screens::DrawHeaderBox(app.console, app.run.logName, app.header.ownCall.view(), app.run.dbaseOn,
                         app.run.chkOn);
}

// Before anything is written: the directory takes new files and renames, and none of the
// program's files is a link or another kind of file than a regular one.
void RequireUsableFiles(const App& app) {
  platform::RequireWritableDirectory("start-up");
  for (const std::string& name :
       {app.run.logFileName, app.run.parFileName, std::string(core::kCallDatabaseFile)}) {
    platform::OwnFileExists(name, "start-up");
  }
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
  ResetRunState(app);
  app.districts = core::LoadDistrictTable(core::kDistrictFile);
  ClearWholeScreen(c);
  SizeMemoryTables(app);
  app.log.currentIndex = 1;
  app.log.nextIndex = 1;
  app.run.currentRow = 1;

  std::string name = logNameArgument ? CommandLineName(*logNameArgument) : std::string();
  if (name.empty()) name = AskLogName(app);
  app.run.currentBand = 1;
  app.run.logName = name;
  app.run.parFileName = name + ".PAR";
  app.run.logFileName = name + ".LOG";
  // One writer per log: held until the run ends, in whatever way it ends.
  app.logLock = platform::LockLogOrFail(name);
  RequireUsableFiles(app);

  if (!platform::OwnFileExists(app.run.parFileName, "start-up")) EnterContestHeader(app);
  DrawMainScreen(app);
  app.run.filesLoaded = true;
  StartNet(app);
  RunCommand(app, "HELP");
  CheckDuplicate(app, "", "20", 1);
  // A full log opens on its command line; records beyond the slots stay in the file (the
  // rewrite at quit keeps them).
  if (app.log.OnCommandLine()) ShowNotice(app, LogFullNotice(app));
  screens::UseLogWindow(c);
  control::InstallClock(app);
  InstallRigTick(app);
  InstallNetTick(app);
  InstallKeyer(app);
  control::ConfirmTime(app);
  EntryCycle(app);
}

}  // namespace kal::control
