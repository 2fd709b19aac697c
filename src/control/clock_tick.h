#pragma once
// The program clock on the periodic tick: the worked time counted and the clock bar redrawn;
// the clock's texts and dialogs over the run's clock.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/common/clock.h"

namespace kal {
struct App;
}

namespace kal::control {

struct ClockState {
  uint8_t tickCounter = 0;
  platform::ProgramTime programTime;
  // The console's tick handler before InstallClock, put back by RemoveClock.
  std::function<void()> previousTickHandler;
};

// Hooks ClockTick on the console's periodic tick, and removes it.
void InstallClock(App& app);
void RemoveClock(App& app);
void ClockTick(App& app);
std::string ClockText(platform::Clock& clock, const ClockState& state);
std::string QsoTimeText(platform::Clock& clock, const ClockState& state);
std::string QsoDateText(platform::Clock& clock, const ClockState& state);
// The "TIME OK?" dialog and Alt-F over the run's clock and log.
void ConfirmTime(App& app);
void EditQsoDateTime(App& app);

}  // namespace kal::control
