#pragma once
// The running clock, worked time, the "TIME OK?" dialog and the QSO date/time correction.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"

namespace kal {
struct App;
}

namespace kal::screens {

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
std::string ClockText(App& app);
std::string ClockTextForTicks(uint32_t ticks);
std::string QsoTimeText(App& app);
std::string QsoTimeTextForTicks(uint32_t ticks);
std::string QsoDateText(App& app);
std::string BcdPairText(uint8_t byte);
// Today's date as DDMMYY.
std::string ClockDateText(App& app);
void ConfirmTime(App& app);
void EditQsoDateTime(App& app);

}  // namespace kal::screens
