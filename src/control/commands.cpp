// The command words typed into the call field, the notice line, the memory line and the quit
// confirmation that saves everything.
#include "control/commands.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "control/app.h"
#include "control/call_lookup.h"
#include "control/clock_tick.h"
#include "control/contact_scoring.h"
#include "control/contest_recording.h"
#include "control/contest_reports.h"
#include "control/hot_keys.h"
#include "control/keyer.h"
#include "control/log_browsing.h"
#include "control/log_outputs.h"
#include "control/rig_control.h"
#include "control/run_end.h"
#include "control/station_talk.h"
#include "control/tick_steps.h"
#include "core/call_database.h"
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "core/district_table.h"
#include "platform/common/concat.h"
#include "platform/files/file_ops.h"
#include "platform/terminal/keys.h"
#include "screens/district_list.h"
#include "screens/help_page.h"
#include "screens/main_screen.h"
#include "screens/notice_line.h"
#include "screens/quit_prompt.h"

namespace kal::control {
namespace {

constexpr size_t kMaxCommandLength = 14;

// The notice of work that takes a while.
constexpr std::string_view kWorkingNotice = "Working...";

// Switching off also saves when CALLS.DAT was removed while calls were held in memory:
// releasing them unsaved would lose every call learned since.
void SwitchDatabase(App& app) {
  app.switches.dbaseOn = !app.switches.dbaseOn;
  bool fileThere = platform::OwnFileExists(core::kCallDatabaseFile, "DBASE");
  bool saving = !app.switches.dbaseOn && (fileThere || !app.db.dbEntry.empty());
  if (app.switches.dbaseOn && fileThere) LoadCallDatabase(app.db, app.switches.dbaseOn);
  if (saving) {
    SaveCallDatabase(app.db, app.names.logName);
    core::ReleaseCallDatabase(app.db);
  }
  screens::ShowSwitchValue(app.console, screens::HeaderSwitch::Dbase, app.switches.dbaseOn,
                           fileThere || saving);
  if (app.switches.dbaseOn && app.db.fileTooLarge) {
    screens::ShowNotice(app.console, core::kDatabaseTooLargeNotice);
  }
}

void SwitchCallCheck(App& app) {
  app.switches.chkOn = !app.switches.chkOn;
  screens::ShowSwitchValue(app.console, screens::HeaderSwitch::Chk, app.switches.chkOn);
}

void ShowMemoryLine(App& app) {
  screens::ShowMemoryLine(app.console,
                          static_cast<long long>(app.log.capacity) - app.log.nextIndex + 1);
}

// The command words, in the order they are tried, and what each does. The man page, the
// --help text and the help page list the same words (a test keeps them in step).
struct Command {
  std::string_view word;
  void (*run)(App& app);
  bool checksCallAgain = false;  // on a saved contact, its call is checked again afterwards
};

// 80M / 40M: the band keys Alt-F1 / Alt-F2 as words, for a desktop that keeps those keys.
void BandCommand(App& app, int band) {
  TuneToBand(app.rig, app.log, band);
  ChangeBand(app, band);
}

void PrintLog(App& app) {
  PrintContestLog(app);
  screens::ShowNotice(app.console, "Contest log OK -> " + app.names.logName + ".FIL");
}

void ExportAdifFile(App& app) {
  ExportAdif(app);
  screens::ShowNotice(app.console, "Conversion ready -> " + app.names.logName + ".ADI !");
}

void ExportCabrilloFile(App& app) {
  if (CabrilloCommand(app)) {
    screens::ShowNotice(app.console, "Cabrillo ready -> " + app.names.logName + ".CBR");
  } else {
    screens::ShowNotice(app.console, app.names.logName + ".CBR ready; .CBH not saved");
  }
}

void CheckLog(App& app) {
  if (CheckLogCommand(app)) {
    screens::ShowNotice(app.console, "Log check -> " + app.names.logName + ".CHK");
  } else {
    screens::ShowNotice(app.console, app.names.logName + ".CHK cannot be written");
  }
}

template <int message>
void Record(App& app) {
  RecordMessage(app, message);
}

template <int message>
void Check(App& app) {
  PlayMessage(app, message, false);
}

constexpr Command kCommands[] = {
    {"QUIT", ConfirmQuit},
    {"LIST", [](App& a) { screens::ShowDistrictList(a.console, a.districts); }},
    {"DBASE", SwitchDatabase},
    {"TIME", control::ConfirmTime},
    {"HELP", [](App& a) { screens::ShowHelp(a.console); }},
    {"CHK", SwitchCallCheck},
    {"PRINTLOG", PrintLog},
    {"MULT", ShowWorkedDistricts},
    {"ADIF", ExportAdifFile},
    {"CABRILLO", ExportCabrilloFile},
    {"RATE", ShowRate},
    {"CHECKLOG", CheckLog},
    {"MEM", ShowMemoryLine},
    {"TALK", TalkToStations},
    {"EXPORTAUDIO", ExportContactAudio},
    {"80M", [](App& a) { BandCommand(a, 1); }, true},
    {"40M", [](App& a) { BandCommand(a, 2); }, true},
    // Alt-F8 as a word, for a console that keeps the key: typed over a saved contact's call
    // it marks the contact invalid; on the new line it wipes the line.
    {"WIPE", [](App& a) { WipeOrMarkInvalid(a, a.log.currentIndex); }},
    // The voice keyer: record a message, or listen to it without keying the radio.
    {"REC1", Record<1>},
    {"REC2", Record<2>},
    {"REC3", Record<3>},
    {"REC4", Record<4>},
    {"REC5", Record<5>},
    {"REC6", Record<6>},
    {"REC7", Record<7>},
    {"REC8", Record<8>},
    {"REC9", Record<9>},
    {"REC10", Record<10>},
    {"REC11", Record<11>},
    {"REC12", Record<12>},
    {"PLAY1", Check<1>},
    {"PLAY2", Check<2>},
    {"PLAY3", Check<3>},
    {"PLAY4", Check<4>},
    {"PLAY5", Check<5>},
    {"PLAY6", Check<6>},
    {"PLAY7", Check<7>},
    {"PLAY8", Check<8>},
    {"PLAY9", Check<9>},
    {"PLAY10", Check<10>},
    {"PLAY11", Check<11>},
    {"PLAY12", Check<12>},
};

const Command* FindCommand(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxCommandLength));
  for (const Command& command : kCommands) {
    if (command.word == text) return &command;
  }
  return nullptr;
}

}  // namespace

bool IsCommand(std::string_view text) {
  return FindCommand(text) != nullptr || IsRecordingCommand(text);
}

bool CommandChecksCallAgain(std::string_view text) {
  const Command* command = FindCommand(text);
  return command != nullptr && command->checksCallAgain;
}

std::string_view CommandTypedOver(std::string_view text, std::string_view call) {
  for (const Command& command : kCommands) {
    std::string_view word = command.word;
    if (text.size() <= word.size() || text.substr(0, word.size()) != word) continue;
    std::string_view rest = text.substr(word.size());
    bool endOfCall = call.size() >= rest.size() && call.substr(call.size() - rest.size()) == rest;
    if (endOfCall) return word;
  }
  return {};
}

bool RunCommand(App& app, std::string_view text) {
  if (text.empty()) return true;
  const Command* command = FindCommand(text);
  if (command != nullptr) {
    command->run(app);
  } else if (!RunRecordingCommand(app, text) &&
             !RunFrequencyCommand(app, text)) {  // a frequency in kHz tunes the radio
    return false;
  }
  screens::UseLogWindow(app.console);
  return true;
}

std::vector<std::string_view> CommandWords() {
  std::vector<std::string_view> words;
  for (const Command& command : kCommands) words.push_back(command.word);
  words.push_back(kPlayContactCommand);  // PLAYQSO and a contact's number
  return words;
}

namespace {

// Yes to the quit question: the transmitter released, everything saved, the run ended.
void QuitSaving(App& app) {
  ReleaseTransmitter(app);
  StopTick(app);
  screens::ClearScreenForExit(app.console);
  SaveForQuit(app);
  throw ProgramEnd{0};
}

// The quit question's keys and what each does; every other key (an extended key reads as 0)
// is no, and the call field is emptied.
struct QuitKey {
  uint8_t key;
  void (*action)(App& app);
};
constexpr QuitKey kQuitKeys[] = {
    {'Y', QuitSaving},
    {'y', QuitSaving},
    {platform::kKeyEnter, QuitSaving},
};

}  // namespace

void ConfirmQuit(App& app) {
  const uint8_t key = screens::AskQuit(app.console);
  for (const QuitKey& answer : kQuitKeys) {
    if (answer.key == key) answer.action(app);
  }
  screens::ClearCallField(app.console, app.view.currentRow);
}

WorkingNotice::WorkingNotice(console::Console& c)
    : console_(c), under_(screens::CellsUnderNotice(c)) {
  screens::ShowNotice(c, kWorkingNotice);
  console::Refresh(c);
}

WorkingNotice::~WorkingNotice() {
  screens::PutBackUnderNotice(console_, under_);
}

}  // namespace kal::control
