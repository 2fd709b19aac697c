// Placeholder until this module is built.
#include "console/clock_display.h"
#include "app.h"

namespace kal::console {
void InstallClock(App&) {}
void RemoveClock(App&) {}
void ClockTick(App&) {}
// The text functions from here to ClockDateText ignore their argument and return an empty string,
// so a caller that indexes into the result must check its length first.
std::string ClockText(App&) { return {}; }
std::string ClockTextForTicks(uint32_t) { return {}; }
std::string QsoTimeText(App&) { return {}; }
std::string QsoTimeTextForTicks(uint32_t) { return {}; }
std::string QsoDateText(App&) { return {}; }
std::string BcdPairText(uint8_t) { return {}; }
std::string ClockDateText(App&) { return {}; }
void ConfirmTime(App&) {}
void EditQsoDateTime(App&) {}
}  // namespace kal::console
