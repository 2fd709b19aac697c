#pragma once
// Everything one run of the logger holds, in one aggregate passed by reference. A test builds
// a fresh one and knows exactly what it starts from.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "console/console.h"
#include "control/clock_tick.h"
#include "control/contest_recording.h"
#include "control/contest_reports.h"
#include "control/hot_keys.h"
#include "control/log_search.h"
#include "control/message_sounds.h"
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
#include "core/print_settings.h"
#include "core/version.h"
#include "core/voice_keyer.h"
#include "platform/common/clock.h"
#include "platform/common/memory.h"
#include "platform/files/file_lock.h"
#include "platform/radio/ptt_switch.h"
#include "platform/sound/audio.h"
#include "platform/terminal/terminal.h"
#include "scoring/score_tally.h"
#include "screens/field_editors.h"

namespace kal {

// Thrown by the confirmed quit; main ends with the code.
struct ProgramEnd {
  int code;
};

// The log window's view: the row of the current line, and how its last field was left.
struct LogView {
  uint8_t currentRow = 1;
  uint8_t lastExit = 255;
  int listedContacts = 0;  // the contacts the check area lists now (the last duplicate check)
  bool lastDupe = false;   // the last duplicate check found the call worked on the band
};

// What a step changed on screen, drawn once at the step's end.
struct ScreenChanges {
  bool statistics = false;  // the STATISTICS window shows what no longer stands
};

// The band and the contest period the operator logs on now.
struct OperatingSlot {
  int currentBand = 1;
  int currentPeriod = 1;
};

// The operator's DBASE and CHK switches.
struct CheckSwitches {
  bool dbaseOn = false;
  bool chkOn = false;
};

// The operator's worked time, counted on the tick while it runs.
struct WorkedTime {
  int32_t ticks = 0;
  bool running = true;
};

// The log's name as the operator gave it, and the files named after it.
struct LogNames {
  std::string logName;
  std::string parFileName;
  std::string logFileName;
};

// What start-up found.
struct StartupFacts {
  // NAME.PAR went on beyond what is read of it (the start is taken; told at start-up).
  bool parFileCutShort = false;
  // Start-up has read the log, the parameter file and CALLS.DAT: from now on a stop from
  // outside saves what the quit saves.
  bool filesLoaded = false;
};

// The voice keyer's sound and transmitter, and what the main flow knows of them.
struct KeyerPorts {
  std::unique_ptr<platform::AudioPort> audio;  // none: the keyer has no sound
  platform::PttSwitch ptt;                     // none: the radio keys itself (VOX)
  platform::PttConfirmation pttState;          // what the radio said to the switch
  int pttDelayMs = core::kDefaultPttDelayMs;   // --ptt-delay: PTT confirmed to sound
  bool pttOn = false;
  std::string waitingFile;        // the message that plays once PTT is confirmed; empty when none
  uint64_t job = 0;               // the sound job of the message that plays
  bool pauseChanged = false;      // the operator changed the pause while running
  control::MessageSounds sounds;  // what each message file holds, learnt before its key
};

// What the screen last showed of the keyer, so that only a change is drawn.
struct KeyerShown {
  std::string statusShown;    // the status line as last drawn
  std::string pauseShown;     // the CQ repeat's pause as last drawn
  std::string pendingNotice;  // a notice that waits for the pop-up over it to close
  int noticeWidth = 0;        // the cells the last notice drew
};

struct App {
  App(platform::Terminal& t, platform::Clock& c) : terminal(t), clock(c) {}

  platform::Terminal& terminal;
  platform::Clock& clock;
  uint32_t freeMemory = platform::LargestFreeBlock();

  console::Console console;
  core::ContestLog log;
  core::ContestHeader header;
  core::DistrictTable districts;
  core::CallDatabase db;
  scoring::ScoreTally tally;
  scoring::WorkedDistricts worked;
  screens::EditorState editor = control::NewEditorState();
  control::ClockState clockState;
  control::SearchState search;
  core::PrintSettings print;
  core::CabrilloSettings cabrillo;  // read from NAME.CBH when the CABRILLO form first runs
  OperatingSlot slot;
  CheckSwitches switches;
  WorkedTime workedTime;
  LogNames names;
  StartupFacts started;
  LogView view;
  ScreenChanges changed;
  // The log's lock, held until the whole run (its saving at the end included) is over.
  platform::FileLock logLock;
  control::KnownStations knownStations;  // CHECKLOG's index of CALLS.DAT
  int64_t nextLockCheckMicros = 0;       // monotonic time the lock file is looked at next
  control::RigState rig;
  control::NetState net;  // the link to the other stations of a multi-operator station
  // The claimed score published to a sponsor (--results).
  control::ResultsState results;
  core::SlotFrequencies frequencies;
  core::VoiceKeyer keyer;
  KeyerPorts keyerPorts;
  KeyerShown keyerShown;
  control::TickState tick;            // the periodic tick's steps
  control::RecordingState recording;  // the contest recording (--record-audio)
  std::mt19937 random{std::random_device{}()};
};

}  // namespace kal
