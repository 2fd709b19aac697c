#pragma once
// The running clock in the clock bar, the "TIME OK?" dialog and the QSO date/time correction.
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "core/contest_log.h"
#include "platform/common/clock.h"

namespace kal::screens {

// Writes the clock's characters into the cells without touching window, cursor or colours
// (the periodic tick draws it); cells under a pop-up or the saver are left alone.
void DrawClock(console::Console& c, std::string_view text);
// Whether DrawClock would change a cell that shows.
bool ClockWouldChange(const console::Console& c, std::string_view text);
// Shows the program's time and date; a typed time or date sets the program clock. `changed`
// tells whether the time was typed into. With the station's clock known (how far the other
// computers put it ahead of the program's), a third row shows its time; when it is more than
// `tolerance` away the fields offer its time and date, and Enter on the untouched time takes
// it to the second.
void ConfirmTime(console::Console& c, platform::Clock& clock, platform::ProgramTime& time,
                 bool& changed, std::optional<int64_t> othersAheadMicros = std::nullopt,
                 int64_t toleranceMicros = 0);
// Alt-F: corrects the time and date of the current line when it is a saved contact.
void EditQsoDateTime(console::Console& c, core::ContestLog& log, bool& changed);

}  // namespace kal::screens
