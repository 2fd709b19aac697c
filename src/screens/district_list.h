#pragma once
// The LIST pop-up: the names of the valid districts in columns.
#include "console/console.h"
#include "core/district_table.h"

namespace kal::screens {

// Shows the list until a key is pressed.
void ShowDistrictList(console::Console& c, const core::DistrictTable& districts);

}  // namespace kal::screens
