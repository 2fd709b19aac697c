#pragma once
// The " KALDERON-TEST LOG PRINTING " dialog of PRINTLOG.
#include "console/console.h"
#include "core/print_settings.h"

namespace kal::screens {

// Asks for the rig, antenna and power, and a page length until it is one from 30 to 70.
void AskPrintSettings(console::Console& c, core::PrintSettings& settings);

}  // namespace kal::screens
