#pragma once
#include <cstddef>
// The " CABRILLO " form: CATEGORY-POWER from a choice, OPERATORS and EMAIL typed; a value that
// Cabrillo does not allow is refused and asked again.
#include "console/console.h"
#include "core/cabrillo_settings.h"

namespace kal::screens {

// Runs the form from `start` (its values shown first) and returns the accepted values; the
// category shown is the one the file will have for a station of this many transmitters.
core::CabrilloSettings AskCabrilloSettings(console::Console& c, const core::CabrilloSettings& start,
                                           std::size_t transmitters = 1);

}  // namespace kal::screens
