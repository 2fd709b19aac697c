#pragma once
// The program clock as text: the running clock, and a contact's time and date.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/common/clock.h"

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

// Minutes since 1 January 1970, 00 UTC, of a stored date (DDMMYY, years 91-99 in the 1900s) and
// time (HHMM); nothing unless both are a real date and time of day.
std::optional<int64_t> QsoMinute(std::string_view ddmmyy, std::string_view hhmm);
// Whether the text is a real time of day as HHMM (0000-2359).
bool IsQsoTime(std::string_view hhmm);
// Whether the text is a real date as DDMMYY.
bool IsQsoDate(std::string_view ddmmyy);

}  // namespace kal::core
