#pragma once
// What the call database shows while a call is typed: its matches in the check area, and the
// notice that learned calls no longer fit.
#include <string_view>
#include <vector>

#include "console/console.h"

namespace kal::screens {

// The database's text after the call for each match, on red in the left of the check area;
// the log window is current afterwards.
void ShowCallLookup(console::Console& c, const std::vector<std::string_view>& matches);
// The "Call database full" notice in the notice line; window, cursor and colours stay as they
// were.
void ShowDatabaseFullNotice(console::Console& c);

}  // namespace kal::screens
