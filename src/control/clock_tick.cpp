#include "control/clock_tick.h"

#include <climits>
#include <utility>

#include "control/app.h"
#include "core/qso_time.h"
#include "platform/file_lock.h"
#include "screens/clock_display.h"

namespace kal::control {
namespace {

// The clock is rewritten when more than this many ticks have passed (every sixth tick).
constexpr uint8_t kTicksBetweenRefreshes = 5;

}  // namespace

void InstallClock(App& app) {
  app.clockState.previousTickHandler = app.console.tickHandler;
  console::SetTickHandler(app.console, [&app] { ClockTick(app); });
}

void RemoveClock(App& app) {
  if (app.clockState.previousTickHandler) {
    console::SetTickHandler(app.console, std::move(app.clockState.previousTickHandler));
    app.clockState.previousTickHandler = nullptr;
  } else {
    console::ClearTickHandler(app.console);
  }
}

void ClockTick(App& app) {
  ClockState& state = app.clockState;
  ++state.tickCounter;
  if (app.run.workedTimeRunning && app.run.workedTicks < INT32_MAX) ++app.run.workedTicks;
  if (state.tickCounter > kTicksBetweenRefreshes) {
    screens::DrawClock(app.console, ClockText(app));
    state.tickCounter = 0;
    // A deleted lock file is made again at once, before a second program can start.
    platform::KeepLogLockOrFail(app.logLock, app.run.logName);
  }
}

std::string ClockText(App& app) {
  return core::ClockText(app.clock, app.clockState.programTime);
}

std::string QsoTimeText(App& app) {
  return core::QsoTimeText(app.clock, app.clockState.programTime);
}

std::string QsoDateText(App& app) {
  return core::QsoDateText(app.clock, app.clockState.programTime);
}

void ConfirmTime(App& app) {
  screens::ConfirmTime(app.console, app.clock, app.clockState.programTime, app.editor.inputChanged);
}

void EditQsoDateTime(App& app) {
  screens::EditQsoDateTime(app.console, app.log, app.editor.inputChanged);
}

}  // namespace kal::control
