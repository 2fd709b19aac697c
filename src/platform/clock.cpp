// Placeholder until this module is built.
#include "platform/clock.h"

namespace kal::platform {
// Both readings stay at 0, so an interval computed from two of them is 0.
int64_t SystemClock::UtcMicros() { return 0; }
int64_t SystemClock::MonotonicMicros() { return 0; }
void SystemClock::SleepMicros(int64_t) {}
uint32_t TickCountSinceMidnight(Clock&, const ProgramTime&) { return 0; }
CalendarDate ProgramDate(Clock&, const ProgramTime&) { return {}; }
// Refuses all values, and like the date setter below leaves the ProgramTime untouched.
bool SetProgramTime(Clock&, ProgramTime&, int, int, int) { return false; }
bool SetProgramDate(Clock&, ProgramTime&, int, int, int) { return false; }
}  // namespace kal::platform
