#pragma once
// The duplicate check in the check area: the earlier contacts with the same station, and the
// entry line's call marked when one of them is a duplicate.
#include <string_view>

#include "console/console.h"
#include "core/contest_log.h"
#include "scoring/duplicate_check.h"

namespace kal::screens {

// Clears the check area and lists the contacts of the check, duplicates in light red; the
// log window is current afterwards.
void ShowContactListing(console::Console& c, const core::ContestLog& log,
                        const scoring::DuplicateCheck& check);
// Marks the call of the line being edited (on log window row `row`) as a duplicate: the call
// in light red, then blocks.
void MarkDuplicateCall(console::Console& c, const core::ContestLog& log, int row);

}  // namespace kal::screens
