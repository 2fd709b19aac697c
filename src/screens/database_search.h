#pragma once
// Alt-D: the SEARCH DBASE question and the FOUND in DBASE listing of the entries that match.
#include "console/console.h"
#include "core/call_database.h"

namespace kal::screens {

// Asks for a text and lists the entries holding it, 22 to a page; Esc ends the listing.
void SearchDatabase(console::Console& c, const core::CallDatabase& db);

}  // namespace kal::screens
