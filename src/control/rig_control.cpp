#include "control/rig_control.h"

#include <algorithm>
#include <string>

#include "control/app.h"
#include "control/commands.h"
#include "control/contact_scoring.h"
#include "control/log_browsing.h"
#include "core/frequency_file.h"
#include "platform/concat.h"
#include "platform/file_ops.h"
#include "platform/keys.h"
#include "screens/main_screen.h"

namespace kal::control {
namespace {

constexpr int64_t kMinTuneHz = 100'000;
constexpr int64_t kMaxTuneHz = 999'999'999;
constexpr std::size_t kMaxKhzDigits = 6;
constexpr int kPttReleaseWaitMs = 500;

using Cells = std::array<platform::Cell, kRigStatusWidth>;

void Put(Cells& cells, std::size_t at, std::string_view text, console::TextAttribute attr) {
  for (std::size_t i = 0; i < text.size() && at + i < cells.size(); ++i) {
    cells[at + i] = {static_cast<uint8_t>(text[i]), attr};
  }
}

// kHz with one decimal, right-aligned in width.
std::string KhzText(int64_t hz, int decimals, std::size_t width) {
  int64_t tenths = (hz + 50) / 100;
  std::string text = decimals > 0 ? std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)
                                  : std::to_string((hz + 500) / 1000);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

bool SidebandMode(std::string_view mode) {
  return mode == "LSB" || mode == "USB";
}

bool IsFresh(const platform::Radio& radio, const platform::RadioReading& reading) {
  return reading.state == platform::RadioState::Answering &&
         reading.tunesDone >= radio.TunesRequested() && reading.frequencyHz > 0;
}

bool OnNewLine(const App& app) {
  return app.log.currentIndex == app.log.nextIndex;
}

// The status line is drawn only on the main screen itself: not under a pop-up (it restores
// what it covered, and the next tick draws the line again) and not over the screen saver.
bool StatusVisible(const App& app) {
  return app.console.popupStack.empty() && app.run.workedTimeRunning;
}

void DrawRigStatus(App& app, const Cells& cells) {
  if (!StatusVisible(app)) return;
  for (int i = 0; i < kRigStatusWidth; ++i) {
    console::CellAt(app.console, kRigStatusColumn + i, kRigStatusRow) =
        cells[static_cast<std::size_t>(i)];
  }
}

}  // namespace

Cells RigStatusCells(const platform::RadioReading& reading) {
  Cells cells;
  cells.fill({' ', kRigStatusAttr});
  switch (reading.state) {
    case platform::RadioState::Connecting:
      Put(cells, 0, " RIG: CONNECTING", kRigStatusAttr);
      return cells;
    case platform::RadioState::NoAnswer:
      Put(cells, 0, " RIG: NO ANSWER   ", kRigWarningAttr);
      return cells;
    case platform::RadioState::Answering:
      break;
  }
  if (core::BandOfFrequency(reading.frequencyHz) == 0) {
    // "  14074 OUT OF BAND": the band stays as it was.
    Put(cells, 0, KhzText(reading.frequencyHz, 0, 7) + " OUT OF BAND", kRigWarningAttr);
    return cells;
  }
  Put(cells, 0, platform::Concat(" ", KhzText(reading.frequencyHz, 1, 7), " kHz "), kRigStatusAttr);
  std::string mode = reading.mode.substr(0, 6);
  Put(cells, 13, mode.empty() ? "?" : mode, SidebandMode(mode) ? kRigStatusAttr : kRigWarningAttr);
  return cells;
}

bool LooksLikeFrequency(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || ch == '.';
  });
}

std::optional<int64_t> TypedFrequencyHz(std::string_view text) {
  if (!LooksLikeFrequency(text) || std::count(text.begin(), text.end(), '.') > 1) return {};
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (whole.empty() || whole.size() > kMaxKhzDigits || fraction.size() > 3) return {};
  int64_t hz = 0;
  for (char ch : whole) hz = hz * 10 + (ch - '0');
  hz *= 1000;
  int64_t scale = 100;
  for (char ch : fraction) {
    hz += (ch - '0') * scale;
    scale /= 10;
  }
  if (hz < kMinTuneHz || hz > kMaxTuneHz) return {};
  return hz;
}

void InstallRigTick(App& app) {
  if (app.rig.radio == nullptr) return;
  // A radio that tells when its reading changes wakes the wait; the next tick takes the news.
  platform::Terminal* terminal = app.console.terminal;
  const bool told = app.rig.radio->TellChanges([terminal] { terminal->PostWake(); });
  std::function<void()> clock = app.console.tickHandler;
  console::SetTickHandler(app.console, [&app, clock, told] {
    if (clock) clock();
    RigTick(app);
    if (!told) console::WakeAtTick(app.console, console::CurrentTick(app.console) + 1);
  });
}

void RigTick(App& app) {
  RigState& rig = app.rig;
  if (rig.radio == nullptr) return;
  const platform::RadioReading reading = rig.radio->Latest();
  if (IsFresh(*rig.radio, reading)) {
    int band = core::BandOfFrequency(reading.frequencyHz);
    rig.radioBand = band;
    if (band != 0) rig.lastBandHz[static_cast<std::size_t>(band)] = reading.frequencyHz;
    if (band != 0 && band != app.run.currentBand && app.editor.callFieldWaiting) {
      console::PostTickKey(app.console, platform::ExtendedKey(kRadioBandScan));
    }
  } else if (reading.state != platform::RadioState::Answering) {
    rig.radioBand = 0;
  }
  DrawRigStatus(app, RigStatusCells(reading));
}

bool FollowRadioBand(App& app) {
  int band = app.rig.radioBand;
  if (band == 0 || band == app.run.currentBand) return false;
  if (OnNewLine(app)) {
    control::ChangeBand(app, band);
    return true;
  }
  // A saved contact keeps its band; the new line takes the radio's when it is opened.
  app.run.currentBand = band;
  ShowStatistics(app);
  return false;
}

void TuneToBand(App& app, int band) {
  RigState& rig = app.rig;
  if (rig.radio == nullptr || !OnNewLine(app) || band < 1 || band > 2) return;
  if (rig.radioBand == band) return;
  const auto index = static_cast<std::size_t>(band);
  rig.radio->Tune(rig.lastBandHz[index] != 0 ? rig.lastBandHz[index] : kDefaultBandHz[index]);
}

bool RunFrequencyCommand(App& app, std::string_view text) {
  if (app.rig.radio == nullptr) return false;
  if (!LooksLikeFrequency(text) && text.find('.') == std::string_view::npos) return false;
  if (auto hz = TypedFrequencyHz(text)) app.rig.radio->Tune(*hz);
  return true;
}

void SetRadioPtt(App& app, bool on) {
  if (app.rig.radio != nullptr) app.rig.radio->SetPtt(on);
}

void ReleaseRadioPttNow(App& app) {
  if (app.rig.radio != nullptr) app.rig.radio->ReleasePttNow(kPttReleaseWaitMs);
}

void KeepContactFrequency(App& app, int slot, bool newContact) {
  RigState& rig = app.rig;
  if (rig.radio == nullptr) return;
  const core::QsoRecord& record = app.log.Slot(slot);
  uint32_t hz = 0;
  if (newContact) {
    const platform::RadioReading reading = rig.radio->Latest();
    if (IsFresh(*rig.radio, reading) &&
        core::BandOfFrequency(reading.frequencyHz) == core::BandIndex(record.band.view())) {
      hz = static_cast<uint32_t>(reading.frequencyHz);
    }
  } else {
    hz = core::FrequencyOf(app.frequencies, slot);
    if (hz == 0) return;  // nothing known to keep for a saved contact
  }
  std::vector<uint32_t>& known = app.frequencies.hz;
  if (known.size() < app.log.records.size()) known.resize(app.log.records.size(), 0);
  known[static_cast<std::size_t>(slot - 1)] = hz;
  const std::string file = core::FrequencyFileName(app.run.logName);
  // The contact itself is saved already; a frequency that cannot be kept (a link or FIFO
  // put under the name since the start, a full disk) only costs the exports that frequency.
  try {
    core::SaveFrequencyAtSlot(file, slot, hz, record);
  } catch (const platform::FatalError&) {
    ShowNotice(app, file + " cannot be written");
  }
}

}  // namespace kal::control
