#pragma once
// What the call database shows while a call is typed: its matches in the check area, and the
// notice that learned calls no longer fit.
#include <string_view>
#include <vector>

#include "console/console.h"

namespace kal::screens {

// The database's text after the call for each match, on red in the left of the check area
// from its row firstRow on (1: the top; below the contacts listed there, the last row at most);
// the log window is current afterwards.
void ShowCallLookup(console::Console& c, const std::vector<std::string_view>& matches,
                    int firstRow = 1);
// The "Call database full" notice in the notice line; window, cursor and colours stay as they
// were.
void ShowDatabaseFullNotice(console::Console& c);

}  // namespace kal::screens
