#include "control/rig_control.h"

#include <algorithm>
#include <limits>
#include <string>

#include "control/app.h"
#include "control/commands.h"
#include "control/contact_scoring.h"
#include "control/log_browsing.h"
#include "core/frequency_file.h"
#include "platform/common/concat.h"
#include "platform/files/file_ops.h"
#include "platform/terminal/keys.h"
#include "screens/main_screen.h"
#include "screens/notice_line.h"
#include "screens/rig_status.h"

namespace kal::control {
namespace {

constexpr std::size_t kMaxKhzDigits = 6;
constexpr std::size_t kMaxKhzDecimals = 3;  // 1 Hz, the finest step a radio is tuned in
// Long enough for a call in progress, PTT off on the poller's connection and on one of its own.
constexpr int kPttReleaseWaitMs = 3500;
constexpr std::size_t kCallCells = 14;

bool IsFresh(const platform::Radio& radio, const platform::RadioReading& reading) {
  return reading.state == platform::RadioState::Answering &&
         reading.tunesDone >= radio.TunesRequested() && reading.frequencyHz > 0;
}

}  // namespace

bool LooksLikeFrequency(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || ch == '.';
  });
}

namespace {

// The text as a frequency in Hz, wherever it lies; none when it is no frequency or finer
// than 1 Hz (tooFine says which).
std::optional<int64_t> FrequencyOfText(std::string_view text, bool& tooFine) {
  tooFine = false;
  if (!LooksLikeFrequency(text) || std::count(text.begin(), text.end(), '.') > 1) return {};
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (whole.empty() || whole.size() > kMaxKhzDigits) return {};
  if (fraction.size() > kMaxKhzDecimals) {
    tooFine = true;
    return {};
  }
  int64_t hz = 0;
  for (char ch : whole) hz = hz * 10 + (ch - '0');
  hz *= 1000;
  int64_t scale = 100;
  for (char ch : fraction) {
    hz += (ch - '0') * scale;
    scale /= 10;
  }
  return hz;
}

}  // namespace

std::optional<int64_t> TypedFrequencyHz(std::string_view text) {
  bool tooFine = false;
  std::optional<int64_t> hz = FrequencyOfText(text, tooFine);
  if (!hz || core::BandOfFrequency(*hz) == 0) return {};
  return hz;
}

namespace {

constexpr std::string_view kTooFine = "NOT TUNED: 3 DECIMALS AT MOST",
                           kNoFrequency = "NOT TUNED: NO FREQUENCY IN KHZ",
                           kOutsideBands = "NOT TUNED: 3500-3800, 7000-7200 KHZ";

}  // namespace

std::string FrequencyRefusal(std::string_view text) {
  bool tooFine = false;
  std::optional<int64_t> hz = FrequencyOfText(text, tooFine);
  if (tooFine) return std::string(kTooFine);
  if (!hz) return std::string(kNoFrequency);
  if (core::BandOfFrequency(*hz) == 0) return std::string(kOutsideBands);
  return {};
}

namespace {

// A frequency tuned: the refusal of one typed before no longer holds.
void ClearFrequencyRefusal(console::Console& c) {
  for (std::string_view refusal : {kTooFine, kNoFrequency, kOutsideBands}) {
    if (screens::NoticeShows(c, refusal)) screens::ClearNoticeLine(c);
  }
}

}  // namespace

void StartRadioNews(App& app) {
  // A radio that tells when its reading changes wakes the wait; the next tick takes the news.
  platform::Terminal* terminal = app.console.terminal;
  app.rig.tellsChanges = app.rig.radio->TellChanges([terminal] { terminal->PostWake(); });
}

namespace {

// A fresh reading's band and frequency; the band, 0 outside both.
int TakeReading(RigState& rig, const platform::RadioReading& reading) {
  int band = core::BandOfFrequency(reading.frequencyHz);
  rig.radioBand = band;
  if (band != 0) rig.lastBandHz[static_cast<std::size_t>(band)] = reading.frequencyHz;
  return band;
}

}  // namespace

void RigTick(App& app) {
  RigState& rig = app.rig;
  if (rig.radio == nullptr) return;
  const platform::RadioReading reading = rig.radio->Latest();
  if (IsFresh(*rig.radio, reading)) {
    int band = TakeReading(rig, reading);
    if (band != 0 && band != app.slot.currentBand && app.editor.lineFieldWaiting) {
      console::PostTickKey(app.console, platform::ExtendedKey(platform::scan::kRadioBand));
    }
  } else if (reading.state != platform::RadioState::Answering) {
    rig.radioBand = 0;
  }
  // A transmitter keyed that the program did not key shows on every screen, over pop-ups too.
  if (UnaskedPtt(app.rig, app.keyerPorts.pttOn, reading)) {
    screens::DrawRigStatus(app.console, screens::UnaskedPttCells(reading));
    rig.alarmShown = true;
  } else if (console::ScreenUncovered(app.console)) {
    screens::DrawRigStatus(app.console, RigStatusCells(reading));
    rig.alarmShown = false;
  } else if (rig.alarmShown) {
    // Under a pop-up the alarm gives way to the plain status; the next tick on the main
    // screen draws it again.
    screens::DrawRigStatus(app.console, RigStatusCells(reading));
    rig.alarmShown = false;
  }
}

void StartupPttAlarmTick(App& app) {
  RigState& rig = app.rig;
  const platform::RadioReading reading = rig.radio->Latest();
  if (UnaskedPtt(app.rig, app.keyerPorts.pttOn, reading)) {
    const screens::RigStatusLine alarm = screens::UnaskedPttCells(reading);
    // A screen drawn since over the alarm is what comes back once it goes.
    const screens::RigStatusLine shown = screens::RigStatusShown(app.console);
    if (shown != alarm) rig.underAlarm = shown;
    screens::DrawRigStatus(app.console, alarm);
    rig.alarmShown = true;
  } else if (rig.alarmShown) {
    screens::DrawRigStatus(app.console, rig.underAlarm);
    rig.alarmShown = false;
  }
}

bool UnaskedPtt(const RigState& rig, bool pttKeyed, const platform::RadioReading& reading) {
  const platform::Radio& radio = *rig.radio;
  return reading.state == platform::RadioState::Answering && reading.pttReportedOn && !pttKeyed &&
         reading.pttDone >= radio.PttRequested();
}

void FollowRadioBand(App& app) {
  int band = app.rig.radioBand;
  if (band == 0 || band == app.slot.currentBand) return;
  if (!app.log.OnNewLine()) {
    // A saved contact keeps its band; the new line takes the radio's when it is opened.
    app.slot.currentBand = band;
    app.changed.statistics = true;
    return;
  }
  control::ChangeBand(app, band);
  core::QsoRecord& line = app.log.Current();
  console::Console& c = app.console;
  const int row = app.view.currentRow;
  screens::WriteInRow(c, screens::kBandColumn, row, line.band.view());
  if (line.call.empty()) return;
  // The call as typed, without a duplicate mark of the old band; the check marks it again.
  std::string call = line.call.str();
  call.resize(kCallCells, ' ');
  screens::WriteInRow(c, screens::kCallColumn, row, call);
  app.view.lastDupe = CheckDuplicate(app, line.call.view(), line.band.view(), line.period);
  screens::UseLogWindow(c);
  line.points = app.view.lastDupe || line.district == core::kInvalidMark ? 0 : 2;
  screens::ShowPoints(c, row, line.points);
}

void FollowRadioNow(App& app) {
  RigState& rig = app.rig;
  if (rig.radio == nullptr || !app.log.OnNewLine()) return;
  const platform::RadioReading reading = rig.radio->Latest();
  if (!IsFresh(*rig.radio, reading)) return;
  TakeReading(rig, reading);
  FollowRadioBand(app);
}

void TuneToBand(RigState& rig, const core::ContestLog& log, int band) {
  if (rig.radio == nullptr || !log.OnNewLine() || band < 1 || band > 2) return;
  if (rig.radioBand == band) return;
  const auto index = static_cast<std::size_t>(band);
  rig.radio->Tune(rig.lastBandHz[index] != 0 ? rig.lastBandHz[index] : kDefaultBandHz[index]);
}

bool RunFrequencyCommand(App& app, std::string_view text) {
  if (app.rig.radio == nullptr) return false;
  if (auto hz = TypedFrequencyHz(text)) {
    app.rig.radio->Tune(*hz);
    ClearFrequencyRefusal(app.console);
    return true;
  }
  if (text.find('.') == std::string_view::npos) return false;
  screens::ShowNotice(app.console, FrequencyRefusal(text));
  return true;
}

void SetRadioPtt(RigState& rig, bool on) {
  if (rig.radio != nullptr) rig.radio->SetPtt(on);
}

platform::PttState RadioPttState(const RigState& rig) {
  using platform::PttState;
  const platform::Radio* radio = rig.radio;
  if (radio == nullptr) return PttState::Off;
  const platform::RadioReading reading = radio->Latest();
  if (reading.state == platform::RadioState::NoAnswer) return PttState::NoAnswer;
  if (reading.pttDone < radio->PttRequested()) return PttState::Waiting;
  if (reading.pttRefused) return PttState::Refused;
  return reading.pttOn ? PttState::On : PttState::Off;
}

void ReleaseRadioPttNow(RigState& rig) {
  if (rig.radio == nullptr || rig.pttReleaseUnconfirmed) return;
  rig.pttReleaseUnconfirmed = !rig.radio->ReleasePttNow(kPttReleaseWaitMs);
}

std::optional<int64_t> FreshFrequencyHz(const platform::Radio& radio) {
  const platform::RadioReading reading = radio.Latest();
  if (!IsFresh(radio, reading)) return {};
  return reading.frequencyHz;
}

void KeepContactFrequency(App& app, int slot, bool newContact) {
  RigState& rig = app.rig;
  const core::QsoRecord& record = app.log.Slot(slot);
  uint32_t hz = 0;
  if (newContact) {
    if (rig.radio == nullptr) return;
    const platform::RadioReading reading = rig.radio->Latest();
    if (IsFresh(*rig.radio, reading)) {
      const int band = core::BandOfFrequency(reading.frequencyHz);
      // Outside the bands the contact keeps where the radio really was, for the log check;
      // the exports use only a frequency inside the contact's band.
      const bool inRange = reading.frequencyHz <= std::numeric_limits<uint32_t>::max();
      if (inRange && (band == 0 || band == core::BandIndex(record.band.view()))) {
        hz = static_cast<uint32_t>(reading.frequencyHz);
      }
      if (band == 0) screens::ShowNotice(app.console, OutOfBandNotice(slot, reading.frequencyHz));
    }
  } else {
    // A saved contact keeps what it had, with or without a radio in this run: its entry is
    // written again with its date and time as they stand now.
    hz = core::FrequencyOf(app.frequencies, slot);
    if (hz == 0) return;  // nothing known to keep for a saved contact
  }
  std::vector<uint32_t>& known = app.frequencies.hz;
  if (known.size() < app.log.records.size()) known.resize(app.log.records.size(), 0);
  known[static_cast<std::size_t>(slot - 1)] = hz;
  const std::string file = core::FrequencyFileName(app.names.logName);
  // The contact itself is saved already; a frequency that cannot be kept (a link or FIFO
  // put under the name since the start, a full disk) only costs the exports that frequency.
  try {
    core::SaveFrequencyAtSlot(file, slot, hz, record);
  } catch (const platform::FatalError&) {
    screens::ShowNotice(app.console, file + " cannot be written");
  }
}

std::string OutOfBandNotice(int slot, int64_t hz) {
  return platform::Concat("QSO ", std::to_string(slot),
                          " OUT OF BAND: ", screens::KhzText(hz, 0, 0), " kHz");
}

}  // namespace kal::control
