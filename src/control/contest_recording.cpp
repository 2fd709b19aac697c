/*
 * Ties each contact to a stretch of the running recording and gets that audio back later. Leaving
 * the call field stores a take and frame in RecordingState; saving the contact turns that mark
 * into a window, kept in the contacts map and appended to the index file. Playback and export look
 * the window up in the map and read its samples from the take. StartRecording must come first,
 * since it sets the directory and index names and loads the map. The tick and the two Note
 * functions do nothing without a recorder, while playback and export need only the map.
 */
#include "control/contest_recording.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

#include "control/app.h"
#include "control/commands.h"
#include "control/keyer.h"
#include "core/contest_log.h"
#include "platform/common/concat.h"
#include "platform/files/directory_files.h"
#include "platform/sound/recording_files.h"
#include "screens/notice_line.h"

namespace kal::control {
namespace {

constexpr std::string_view kPlayWord = "PLAYQSO";
constexpr uint64_t kMaxIndexBytes = uint64_t{64} << 20;
// Where a contact's audio is put to be played, inside the recordings' directory.
constexpr std::string_view kPlayFile = "PLAY.WAV";
constexpr std::string_view kExportFolder = "QSO";

void LoadIndex(RecordingState& r) {
  // When reading fails the map stays as it was, and StartRecording still goes on to start the
  // recorder.
  platform::FileReading reading = platform::ReadFileUpTo(r.indexFile, kMaxIndexBytes);
  if (reading.error.empty()) r.contacts = core::ParseAudioIndex(reading.bytes);
}

// The contact number after PLAYQSO; 0 when the text is no such command.
int PlayedNumber(std::string_view text) {
  if (!text.starts_with(kPlayWord)) return 0;
  text.remove_prefix(kPlayWord.size());
  int number = 0;
  // The digits must run to the end of the text: PLAYQSO12 gives 12, but PLAYQSO12A stops at the A
  // and gives 0, as do a bare PLAYQSO and a number too large for int. PLAYQSO-5 parses as -5, so
  // callers test for a number above 0.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return number;
}

// The contact's samples; empty with the notice shown when there are none.
std::vector<int16_t> ContactSamples(App& app, int number) {
  RecordingState& r = app.recording;
  const std::string qso = "QSO " + std::to_string(number);
  auto found = r.contacts.find(number);
  // A window in the index is not enough: from nextIndex upward the log stores no contact, so such
  // a number is refused too.
  if (number < 1 || number >= app.log.nextIndex || found == r.contacts.end()) {
    screens::ShowNotice(app.console, platform::Concat("NO RECORDING OF ", qso));
    return {};
  }
  std::vector<int16_t> samples;
  std::string problem;
  const core::ContactAudio& audio = found->second;
  if (!platform::ReadTake(r.directory, audio.take, r.partFrames, audio.first, audio.last, samples,
                          problem)) {
    screens::ShowNotice(app.console, platform::Concat("SOUND: ", problem));
  } else if (samples.empty()) {
    screens::ShowNotice(app.console, platform::Concat("THE RECORDING OF ", qso, " IS GONE"));
  }
  return samples;
}

}  // namespace

void ExportContactAudio(App& app) {
  RecordingState& r = app.recording;
  const std::string folder = platform::Concat(r.directory, "/", kExportFolder);
  std::error_code error;
  // With an error_code this call does not throw for a folder it cannot make; files that then fail
  // to be written are counted as missing.
  std::filesystem::create_directories(folder, error);
  int written = 0, missing = 0;
  {
    WorkingNotice working(app.console);
    for (const auto& [number, audio] : r.contacts) {
      if (number >= app.log.nextIndex) continue;
      std::vector<int16_t> samples;
      std::string problem;
      platform::ReadTake(r.directory, audio.take, r.partFrames, audio.first, audio.last, samples,
                         problem);
      const std::string name = core::ContactFileName(number, app.log.Slot(number).call.view());
      // An empty contact gets no file, and it counts as missing just like one whose write fails.
      if (!samples.empty() && platform::WriteSamples(folder + "/" + name, samples,
                                                     platform::SoundFormat::Flac, problem)) {
        ++written;
      } else {
        ++missing;
      }
    }
  }
  std::string text = platform::Concat("AUDIO OF ", std::to_string(written), " QSOS -> ", folder);
  if (missing > 0) text += platform::Concat(" (", std::to_string(missing), " GONE)");
  screens::ShowNotice(app.console, text);
}

void StartRecording(RecordingState& r, const std::string& logName) {
  r.directory = core::RecordingDirectory(logName);
  r.indexFile = core::AudioIndexFileName(logName);
  LoadIndex(r);
  // The index is loaded before this test, so earlier contacts can be played with recording off. An
  // empty start function would throw if called.
  if (r.options.on && r.start) {
    platform::RecorderSettings settings;
    settings.device = r.device;
    settings.directory = r.directory;
    // Megabytes to bytes: the default 4000 becomes 4,194,304,000, more than a signed 32-bit value
    // holds.
    settings.limitBytes = r.options.limitMegabytes << 20;
    settings.partFrames = r.partFrames;
    r.recorder = r.start(settings);
  }
}

void RecordingTick(App& app) {
  RecordingState& r = app.recording;
  if (!r.recorder) return;
  const platform::RecorderReport report = r.recorder->Report();
  // Shows a notice once, not again on each tick while the count stands still.
  if (report.notices == r.noticesShown) return;
  r.noticesShown = report.notices;
  SoundNotice(app, report.notice);
}

void NoteCallEntered(App& app) {
  RecordingState& r = app.recording;
  if (!r.recorder) return;
  const platform::RecorderReport report = r.recorder->Report();
  // Leaving the call field again overwrites the mark, so the last time before the save counts.
  r.enterTake = report.take;
  r.enterFrame = report.frames;
}

void NoteContactSaved(App& app, int slot) {
  RecordingState& r = app.recording;
  if (!r.recorder) return;
  const platform::RecorderReport now = r.recorder->Report();
  // Taking the mark empties it, so it cannot serve the next contact as well.
  std::string take = std::exchange(r.enterTake, {});
  int64_t enter = r.enterFrame;
  // Without Enter in the call field (or with the take it fell in ended) the save is the mark.
  if (take.empty() || take != now.take) {
    take = now.take;
    enter = now.frames;
  }
  if (take.empty()) return;
  const core::ContactAudio audio = core::ContactWindow(
      slot, take, enter, now.frames, r.options.secondsBefore, platform::kRecordingRate);
  // The map is set before the file is written, so the contact can be played in this run even if
  // the append fails.
  r.contacts[slot] = audio;
  if (!platform::AppendToFile(r.indexFile, core::AudioIndexLine(audio))) {
    screens::ShowNotice(app.console, platform::Concat(r.indexFile, " CANNOT BE WRITTEN"));
  }
}

bool PlayContactAudio(App& app, int number) {
  std::vector<int16_t> samples = ContactSamples(app, number);
  if (samples.empty()) return false;
  RecordingState& r = app.recording;
  // Playback reuses one file name, so the old sound stops before the file is rewritten. Stopping
  // only once samples are in hand lets a request without audio leave the current sound alone.
  StopSound(app);
  std::string problem;
  const std::string file = platform::Concat(r.directory, "/", kPlayFile);
  if (!platform::WriteSamples(file, samples, platform::SoundFormat::Wav, problem)) {
    screens::ShowNotice(app.console, platform::Concat("SOUND: ", problem));
    return false;
  }
  // Whole seconds, rounded down: 2.9 seconds of samples show as 2.
  const int seconds = static_cast<int>(samples.size() / platform::kRecordingRate);
  screens::ShowNotice(app.console, platform::Concat("QSO ", std::to_string(number), " ",
                                                    app.log.Slot(number).call.view(), ": ",
                                                    std::to_string(seconds), " S; ANY KEY STOPS"));
  PlaySoundFile(app, file);
  return true;
}

bool IsRecordingCommand(std::string_view text) {
  return PlayedNumber(text) > 0;
}

bool RunRecordingCommand(App& app, std::string_view text) {
  const int number = PlayedNumber(text);
  if (number <= 0) return false;
  // The result is dropped because the text was this command even when nothing could be played.
  PlayContactAudio(app, number);
  return true;
}

}  // namespace kal::control
