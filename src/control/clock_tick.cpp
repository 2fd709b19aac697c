#include "control/clock_tick.h"

#include <climits>

#include "control/app.h"
#include "control/station_net.h"
#include "core/qso_time.h"
#include "screens/clock_display.h"

namespace kal::control {
namespace {

// The clock is rewritten when more than this many ticks have passed (every sixth tick).
constexpr uint8_t kTicksBetweenRefreshes = 5;
// Rewrites looked at for one that changes the screen: the seconds change within four; all of
// the clock is covered when none does, and the wait wakes for the last (a wait that nothing
// asks to wake wakes for every tick).
constexpr int kRewritesLookedAt = 8;

// A tick run this late or later (the wait slept through it until a key came) writes the time
// it was due at, as it would have on time.
constexpr int64_t kLateMicros = 1000;

std::string ClockTextAt(const ClockState& state, int64_t utcMicros) {
  return core::ClockTextForTicks(platform::TickCountSinceMidnightAt(utcMicros, state.programTime));
}

// Asks the wait to wake for the first rewrite of the clock that changes what shows: the
// others write what is there already.
void WakeForNextChange(console::Console& c, platform::Clock& clock, const ClockState& state) {
  const int64_t utcNow = clock.UtcMicros();
  uint64_t tick = console::CurrentTick(c) + (kTicksBetweenRefreshes + 1) - state.tickCounter;
  for (int i = 0; i < kRewritesLookedAt; ++i, tick += kTicksBetweenRefreshes + 1) {
    const std::string text = ClockTextAt(state, utcNow + console::MicrosUntilTick(c, tick));
    if (screens::ClockWouldChange(c, text) || i == kRewritesLookedAt - 1) {
      console::WakeAtTick(c, tick);
      return;
    }
  }
}

}  // namespace

void ClockTick(console::Console& c, platform::Clock& clock, ClockState& state, WorkedTime& worked) {
  ++state.tickCounter;
  if (worked.running && worked.ticks < INT32_MAX) ++worked.ticks;
  if (state.tickCounter > kTicksBetweenRefreshes) {
    int64_t utc = clock.UtcMicros();
    const int64_t late = -console::MicrosUntilTick(c, console::CurrentTick(c));
    if (late >= kLateMicros) utc -= late;
    screens::DrawClock(c, ClockTextAt(state, utc));
    state.tickCounter = 0;
  }
  WakeForNextChange(c, clock, state);
}

std::string ClockText(platform::Clock& clock, const ClockState& state) {
  return core::ClockText(clock, state.programTime);
}

std::string QsoTimeText(platform::Clock& clock, const ClockState& state) {
  return core::QsoTimeText(clock, state.programTime);
}

std::string QsoDateText(platform::Clock& clock, const ClockState& state) {
  return core::QsoDateText(clock, state.programTime);
}

void ConfirmTime(App& app) {
  NetTick(app);  // the others' latest statuses (nothing without a network)
  const int64_t now = app.clock.MonotonicMicros();
  screens::ConfirmTime(app.console, app.clock, app.clockState.programTime, app.editor.inputChanged,
                       StationClockAhead(app.net, now, app.clockState.programTime.offsetMicros),
                       kClockToleranceMicros);
}

void EditQsoDateTime(App& app) {
  screens::EditQsoDateTime(app.console, app.log, app.editor.inputChanged);
}

}  // namespace kal::control
