#pragma once
// The contest recording wired to the program: the recorder started with the log, each new
// contact's place in the recording kept in NAME.SND, the recorder's notices on the notice
// line, a contact's audio played from its line (Alt-L, PLAYQSON) and the export of every
// contact's audio (EXPORTAUDIO).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/contact_audio.h"
#include "platform/sound/contest_recorder.h"

namespace kal {
struct App;
}

namespace kal::control {

// What the options ask for.
struct RecordingOptions {
  bool on = false;                                  // --record-audio on
  int secondsBefore = core::kDefaultSecondsBefore;  // --record-before
  int64_t limitMegabytes = 4000;                    // --record-limit
};

using RecorderStart =
    std::function<std::unique_ptr<platform::ContestRecorder>(const platform::RecorderSettings&)>;

struct RecordingState {
  RecordingOptions options;
  std::string device = "default";  // the capture device
  RecorderStart start;             // none: this run cannot record
  std::unique_ptr<platform::ContestRecorder> recorder;
  int64_t partFrames = platform::kHourFrames;
  std::string directory;  // NAME.AUD
  std::string indexFile;  // NAME.SND
  std::map<int, core::ContactAudio> contacts;
  // Where the recording stood at Enter in the call field of the new line.
  std::string enterTake;
  int64_t enterFrame = 0;
  uint64_t noticesShown = 0;
};

// With the log (logName) open: reads NAME.SND and starts the recorder when asked for.
void StartRecording(RecordingState& r, const std::string& logName);
// On the tick while the recorder runs: its notices go to the notice line.
void RecordingTick(App& app);
// Enter (or Tab, Space) left the call field of the new line with a call in it.
void NoteCallEntered(App& app);
// The new contact of `slot` was saved: its window goes into NAME.SND.
void NoteContactSaved(App& app, int slot);
// Plays a contact's audio here, without keying the radio; false when it has none to play
// (the notice line says why).
bool PlayContactAudio(App& app, int number);
// EXPORTAUDIO: each contact's audio as a FLAC file of its own in NAME.AUD/QSO.
void ExportContactAudio(App& app);
// The command PLAYQSON (N: a contact number, PLAYQSO12); false when the text is none.
bool RunRecordingCommand(App& app, std::string_view text);
// Whether the text is that command.
bool IsRecordingCommand(std::string_view text);
// How the command lists show it.
inline constexpr std::string_view kPlayContactCommand = "PLAYQSON";

}  // namespace kal::control
