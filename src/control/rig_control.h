#pragma once
// Rig control: the radio's latest reading, taken on the periodic tick, shown in the rig
// status line and followed by the band of the new line; the band keys and a frequency typed
// into the call field tune the radio; each completed contact keeps the radio's frequency.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/contest_log.h"
#include "platform/radio/ptt_switch.h"
#include "platform/radio/radio.h"
#include "platform/terminal/keys.h"
#include "screens/rig_status.h"

namespace kal {
struct App;
}

namespace kal::control {

using screens::kRigStatusAttr;
using screens::kRigStatusColumn;
using screens::kRigStatusRow;
using screens::kRigStatusWidth;
using screens::kRigWarningAttr;
using screens::RigStatusCells;
// Where Alt-F1 / Alt-F2 tune before a frequency on the band is known (SSB parts of the bands).
inline constexpr int64_t kDefaultBandHz[3] = {0, 3'650'000, 7'100'000};

struct RigState {
  platform::Radio* radio = nullptr;     // none: no rig control at all
  std::array<int64_t, 3> lastBandHz{};  // per band index: the last frequency read there
  int radioBand = 0;                    // the band of the latest fresh reading, 0 outside both
  bool pttReleaseUnconfirmed = false;   // at exit the radio did not confirm PTT off
  std::array<int64_t, 3> cqHz{};        // per band index: where F1 last called CQ, 0 if never
  bool alarmShown = false;              // the rig status shows PTT on that nobody asked for
  screens::RigStatusLine underAlarm{};  // before the main screen: the cells the alarm covers
  bool tellsChanges = false;            // the radio wakes the wait when its reading changes
};

// A frequency typed into the call field: digits with at most one decimal point, in kHz, with
// at most three decimals (1 Hz); only one inside the contest's bands is taken.
bool LooksLikeFrequency(std::string_view text);
std::optional<int64_t> TypedFrequencyHz(std::string_view text);
// The notice for a text with a decimal point that tunes nothing: why it was refused.
std::string FrequencyRefusal(std::string_view text);

// Before the first tick: a radio that can tell when its reading changes is asked to wake the
// wait then (else the tick looks at it every time).
void StartRadioNews(App& app);
// The radio's step of the tick: its latest reading taken, the band followed, the status drawn.
void RigTick(App& app);
// The radio's step of the tick before the main screen: PTT on that nobody asked for shows over
// whatever screen is up (log name, header form, start-up help page), and the screen comes
// back when it goes.
void StartupPttAlarmTick(App& app);
// The radio reports PTT on that the program did not ask for (`pttKeyed`: the keyer keys the
// transmitter; the reading taken after every PTT request was carried out).
bool UnaskedPtt(const RigState& rig, bool pttKeyed, const platform::RadioReading& reading);
// The answer to the radio's pseudo key, in any field of the entry line: the new line takes
// the radio's band and its call is checked again on it; a saved contact is left alone.
// Nothing typed changes and the cursor stays where it is.
void FollowRadioBand(App& app);
// Completing a new line: the band of the radio's latest reading, when it has moved since the
// last tick, before the line is scored.
void FollowRadioNow(App& app);
// Alt-F1 / Alt-F2 on the new line: tunes the radio to the band when it is elsewhere.
void TuneToBand(RigState& rig, const core::ContestLog& log, int band);
// A frequency typed into the call field with a radio: tunes there when it lies in a band of
// the contest; true when it did, or when the text holds a decimal point (refused with a
// notice: a call never holds a point). Other digits are no command: a call, as without one.
bool RunFrequencyCommand(App& app, std::string_view text);
// PTT for the voice keyer: a request that returns at once, and the release for exit paths,
// which waits a few seconds at most for the radio to confirm it (once: a second way out in the
// same run does not wait again for a radio that did not answer). Nothing without a radio.
void SetRadioPtt(RigState& rig, bool on);
// What the radio said to the last PTT request.
platform::PttState RadioPttState(const RigState& rig);
void ReleaseRadioPttNow(RigState& rig);
// The radio's frequency when its latest reading is fresh (answering, every tune carried out).
std::optional<int64_t> FreshFrequencyHz(const platform::Radio& radio);
// After a contact's record was saved: its frequency into the companion file. A new contact
// keeps the radio's frequency also outside the contest's bands (its band stays the line's),
// and the operator is told so.
void KeepContactFrequency(App& app, int slot, bool newContact);
// The notice of a contact completed outside the contest's bands.
std::string OutOfBandNotice(int slot, int64_t hz);

}  // namespace kal::control
