#pragma once
// The " CHECK LOG " pop-up: the CHECKLOG findings, a page at a time like the database listing.
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace kal::screens {

// Shows the lines, pausing for a key after every full page (Esc ends the listing), then waits
// for a key and closes.
void ShowLogCheckPopup(console::Console& c, const std::vector<std::string>& lines,
                       std::string_view title = " CHECK LOG ");

}  // namespace kal::screens
