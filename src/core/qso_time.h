#pragma once
// The program clock as text: the running clock, and a contact's time and date.
#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace kal::core {

// hh:mm:ss of the PC timer's tick count since midnight.
std::string ClockTextForTicks(uint32_t ticks);
std::string ClockText(platform::Clock& clock, const platform::ProgramTime& time);
// hhmm, as a contact stores it.
std::string QsoTimeTextForTicks(uint32_t ticks);
std::string QsoTimeText(platform::Clock& clock, const platform::ProgramTime& time);
// Today's date as DDMMYY.
std::string QsoDateText(platform::Clock& clock, const platform::ProgramTime& time);
std::string BcdPairText(uint8_t byte);

}  // namespace kal::core
