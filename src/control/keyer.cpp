#include "control/keyer.h"

#include <string>
#include <utility>

#include "control/app.h"
#include "control/commands.h"
#include "control/hot_keys.h"
#include "control/run_frequency.h"
#include "platform/common/concat.h"
#include "platform/files/file_ops.h"
#include "screens/notice_line.h"
#include "screens/voice_keyer_screen.h"

namespace kal::control {
namespace {

constexpr int kMaxRecordSeconds = 120;
constexpr int kRecordingPollMs = 50;
constexpr int kStopWaitMs = 2000;
// Shown so that a pop-up closed over the status line gets it drawn again.
constexpr std::string_view kStatusUnknown = "?";

std::string MessageFile(int message) {
  return std::string(core::kMessageFiles[static_cast<size_t>(message - 1)]);
}

void SetPtt(KeyerPorts& ports, bool on) {
  if (ports.pttOn == on) return;
  ports.pttOn = on;
  if (ports.ptt) ports.ptt(on);
}

// A notice may come from the tick, in the middle of any drawing: the window, cursor and
// colours are put back as they were. Under a pop-up it waits for the pop-up to close.
void KeyerNotice(App& app, const std::string& text) {
  console::Console& c = app.console;
  if (!c.popupStack.empty()) {
    app.keyerShown.pendingNotice = text;
    return;
  }
  app.keyerShown.noticeWidth =
      screens::ShowNoticeOverKeepingWindow(c, text, app.keyerShown.noticeWidth);
}

void UpdateStatus(App& app) {
  console::Console& c = app.console;
  KeyerShown& shown = app.keyerShown;
  if (!c.popupStack.empty()) {
    shown.statusShown = std::string(kStatusUnknown);
    shown.pauseShown = std::string(kStatusUnknown);
    return;
  }
  if (!shown.pendingNotice.empty()) KeyerNotice(app, std::exchange(shown.pendingNotice, {}));
  // TX, the countdown and the pause are always in sight while they apply: a line drawn over
  // the frame's edge since (the talk line) gives way to them.
  std::string pause = screens::CqPauseText(app.keyer.repeatSeconds, app.keyerPorts.pauseChanged);
  if (pause != shown.pauseShown || !screens::CqPauseShows(c, pause)) {
    screens::DrawCqPause(c, pause);
    shown.pauseShown = pause;
  }
  std::string text = screens::KeyerStatusText(
      app.keyer, core::SecondsToNextCq(app.keyer, app.clock.MonotonicMicros()));
  if (text == shown.statusShown && screens::KeyerStatusShows(c, text)) return;
  screens::DrawKeyerStatus(c, text);
  shown.statusShown = text;
}

void StopMessage(App& app) {
  if (app.keyer.message == 0) return;
  app.keyerPorts.waitingFile.clear();
  if (app.keyerPorts.audio) app.keyerPorts.audio->Stop();
  SetPtt(app.keyerPorts, false);
  core::MessageEnded(app.keyer, app.clock.MonotonicMicros(), false);
}

constexpr std::string_view kPttNoAnswer = "PTT: THE RADIO DOES NOT ANSWER";
constexpr std::string_view kPttRefused = "PTT REFUSED BY THE RADIO";

std::string PttNotice(platform::PttState state) {
  return std::string(state == platform::PttState::NoAnswer ? kPttNoAnswer : kPttRefused);
}

// The radio keyed: a notice that it would not is no longer true.
void ClearPttNotice(App& app) {
  console::Console& c = app.console;
  if (screens::NoticeShows(c, kPttNoAnswer) || screens::NoticeShows(c, kPttRefused)) {
    screens::ClearNoticeLine(c);
    app.keyerShown.noticeWidth = 0;
  }
}

// Starts the sound of the message that has started; a CQ on the air keeps the radio's
// frequency as its band's run frequency.
void StartSound(App& app, const std::string& file, int delayMs) {
  app.keyerPorts.job = app.keyerPorts.audio->Play(file, delayMs);
  if (app.keyer.onAir && app.keyer.message == core::kCqMessage) NoteCqFrequency(app.rig);
}

// A message waits for the transmitter: it plays, after the lead, once the radio confirmed
// PTT, and is given up with a notice when the radio would not key. A switch that cannot tell
// counts as keyed.
void PlayWhenKeyed(App& app) {
  using platform::PttState;
  KeyerPorts& ports = app.keyerPorts;
  if (ports.waitingFile.empty()) return;
  const PttState state = ports.pttState ? ports.pttState() : PttState::On;
  if (state == PttState::Waiting) return;
  if (state == PttState::On) {
    ClearPttNotice(app);
    StartSound(app, std::exchange(ports.waitingFile, {}), ports.pttDelayMs);
    return;
  }
  ports.waitingFile.clear();
  SetPtt(app.keyerPorts, false);
  core::MessageEnded(app.keyer, app.clock.MonotonicMicros(), true);
  KeyerNotice(app, PttNotice(state));
}

std::string ErrorNotice(const std::string& error) {
  return platform::Concat("SOUND: ", error);
}

// Waits for the recording to end: a key, the full length, or a failure.
void WaitWhileRecording(console::Console& c, platform::AudioPort& audio, uint64_t job) {
  int shown = 0;
  while (!console::KeyWaiting(c)) {
    platform::AudioReport report = audio.Report();
    if (report.jobsFinished >= job) break;
    int seconds = report.rate > 0 ? static_cast<int>(report.framesDone / report.rate) : 0;
    if (seconds != shown) screens::ShowRecordingTime(c, shown = seconds);
    console::Pause(c, kRecordingPollMs);
  }
  console::FlushKeyboard(c);
  audio.Stop();
  audio.WaitUntilFinished(job, kStopWaitMs);
}

std::string RecordedNotice(int message, const platform::AudioReport& report) {
  int seconds = report.rate > 0 ? static_cast<int>(report.framesDone / report.rate) : 0;
  return platform::Concat("RECORDED ", MessageFile(message), " ", std::to_string(seconds), " S");
}

}  // namespace

void InstallKeyer(App& app) {
  app.editor.keyHook = [&app](platform::KeyCode key, bool typedCall) {
    return KeyerKey(app, key, typedCall);
  };
  app.console.keyboardTaken = [&app] { KeyboardTaken(app); };
}

bool KeyerKey(App& app, platform::KeyCode key, bool typedCall) {
  // The key table's rule for the key; the pause keys change the repeat without stopping the
  // message that plays.
  const core::KeyerStep step = KeyerStepOf(app.keyer, key, typedCall);
  if (step.pauseChanged) app.keyerPorts.pauseChanged = true;
  if (step.stop) StopMessage(app);
  if (step.play != 0) PlayMessage(app, step.play, true);
  UpdateStatus(app);
  return step.taken;
}

void CallCq(App& app) {
  KeyerKey(app, platform::ExtendedKey(platform::scan::kF1), false);
}

void KeyboardTaken(App& app) {
  if (app.keyer.message == 0 && !app.keyer.repeating) return;
  StopMessage(app);
  app.keyer.repeating = false;
  UpdateStatus(app);
}

void KeyerTick(App& app) {
  KeyerPorts& ports = app.keyerPorts;
  if (!ports.waitingFile.empty()) {
    PlayWhenKeyed(app);
  } else if (ports.audio && app.keyer.message != 0) {
    platform::AudioReport report = ports.audio->Report();
    if (report.jobsFinished >= ports.job) {
      SetPtt(app.keyerPorts, false);
      core::MessageEnded(app.keyer, app.clock.MonotonicMicros(), !report.error.empty());
      if (!report.error.empty()) KeyerNotice(app, ErrorNotice(report.error));
    }
  }
  core::KeyerStep step = core::KeyerTick(app.keyer, app.clock.MonotonicMicros());
  if (step.play != 0) PlayMessage(app, step.play, true);
  UpdateStatus(app);
  // A message that plays and the repeat's countdown are followed tick by tick.
  if (app.keyer.message != 0 || app.keyer.repeating) {
    console::WakeAtTick(app.console, console::CurrentTick(app.console) + 1);
  }
}

void PlayMessage(App& app, int message, bool onAir) {
  KeyerPorts& ports = app.keyerPorts;
  StopMessage(app);
  std::string file = MessageFile(message);
  const MessageSound sound =
      ports.audio ? SoundOf(ports.sounds, *ports.audio, message) : MessageSound::NoFile;
  if (sound == MessageSound::NoFile) {
    app.keyer.repeating = false;
    KeyerNotice(app, ports.audio ? platform::Concat("NO MESSAGE FILE ", file) : "NO SOUND");
    return;
  }
  // An empty or silent message never keys the transmitter.
  if (sound == MessageSound::Silent) {
    app.keyer.repeating = false;
    KeyerNotice(app, platform::Concat("NO SOUND IN ", file));
    return;
  }
  core::MessageStarted(app.keyer, message, onAir);
  if (onAir && ports.ptt) {
    SetPtt(app.keyerPorts, true);
    ports.waitingFile = file;
    PlayWhenKeyed(app);
  } else {
    StartSound(app, file, 0);
  }
  UpdateStatus(app);
}

void PlaySoundFile(App& app, const std::string& file) {
  StopMessage(app);
  if (!app.keyerPorts.audio) {
    KeyerNotice(app, "NO SOUND");
    return;
  }
  core::MessageStarted(app.keyer, core::kContactMessage, false);
  StartSound(app, file, 0);
  UpdateStatus(app);
}

void StopSound(App& app) {
  StopMessage(app);
  UpdateStatus(app);
}

void SoundNotice(App& app, const std::string& text) {
  KeyerNotice(app, text);
}

void RecordMessage(App& app, int message) {
  KeyerPorts& ports = app.keyerPorts;
  StopMessage(app);
  app.keyer.repeating = false;
  UpdateStatus(app);
  if (!ports.audio) {
    KeyerNotice(app, "NO SOUND");
    return;
  }
  uint64_t job = ports.audio->Record(kMaxRecordSeconds);
  screens::OpenRecordingWindow(app.console, message);
  WaitWhileRecording(app.console, *ports.audio, job);
  screens::CloseRecordingWindow(app.console);
  platform::AudioReport report = ports.audio->Report();
  std::string wav = ports.audio->TakeRecording();
  if (!report.error.empty()) {
    KeyerNotice(app, ErrorNotice(report.error));
  } else if (wav.empty()) {
    KeyerNotice(app, "NOTHING RECORDED");
  } else {
    // A message file is never needed to log: one that cannot be written (a link or FIFO under
    // its name, a full disk) costs the recording, never the contest.
    try {
      platform::ReplaceFile(MessageFile(message), wav, "REC");
      KeyerNotice(app, RecordedNotice(message, report));
    } catch (const platform::FatalError&) {
      KeyerNotice(app, platform::Concat(MessageFile(message), " CANNOT BE WRITTEN"));
    }
  }
}

void ReleaseTransmitter(App& app) noexcept {
  KeyerPorts& ports = app.keyerPorts;
  try {
    if (ports.audio) ports.audio->Stop();
    ports.waitingFile.clear();
    app.keyer.message = 0;
    app.keyer.repeating = false;
    SetPtt(app.keyerPorts, false);
  } catch (...) {
    // A switch that fails on the way out has nothing left to tell.
  }
}

}  // namespace kal::control
