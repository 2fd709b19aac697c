#pragma once
// The " TALK " dialog: a short line for the other stations' screens and a frequency (kHz) to
// pass a multiplier to.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "core/station_messages.h"

namespace kal::screens {

// The frequency in Hz of a typed text, none when it is no frequency that may be passed.
using FrequencyReader = std::function<std::optional<int64_t>(std::string_view)>;

// Asks for the line and the frequency; Enter in the frequency field sends, Up, Down and Tab
// move between the fields, Esc leaves. A frequency the reader refuses is noted on the frame and
// its field stays open. None when left with Esc or with both fields empty.
std::optional<core::TalkLine> AskTalkLine(console::Console& c, const FrequencyReader& frequency,
                                          bool& changed);

}  // namespace kal::screens
