#pragma once
// The program clock on the periodic tick: the worked time counted and the clock bar redrawn;
// the clock's texts and dialogs over the run's clock.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "platform/common/clock.h"

namespace kal {
struct App;
struct WorkedTime;
}  // namespace kal

namespace kal::control {

struct ClockState {
  uint8_t tickCounter = 0;
  platform::ProgramTime programTime;
};

// The clock's step of the tick: the worked time counted while it runs, the clock bar
// rewritten every sixth tick.
void ClockTick(console::Console& c, platform::Clock& clock, ClockState& state, WorkedTime& worked);
std::string ClockText(platform::Clock& clock, const ClockState& state);
std::string QsoTimeText(platform::Clock& clock, const ClockState& state);
std::string QsoDateText(platform::Clock& clock, const ClockState& state);
// The "TIME OK?" dialog and Alt-F over the run's clock and log.
void ConfirmTime(App& app);
void EditQsoDateTime(App& app);

}  // namespace kal::control
