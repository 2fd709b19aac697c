#pragma once
// The " CABRILLO " form: CATEGORY-POWER from a choice, OPERATORS and EMAIL typed; a value that
// Cabrillo does not allow is refused and asked again.
#include "console/console.h"
#include "core/cabrillo_settings.h"

namespace kal::screens {

// Runs the form from `start` (its values shown first) and returns the accepted values.
core::CabrilloSettings AskCabrilloSettings(console::Console& c,
                                           const core::CabrilloSettings& start);

}  // namespace kal::screens
