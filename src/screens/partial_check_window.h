#pragma once
// The partial checks: the calls of logged lines whose call or district begins with the text
// typed so far, listed in the check area below the log window.
#include <string_view>

#include "console/console.h"
#include "core/contest_log.h"
#include "scoring/duplicate_check.h"

namespace kal::screens {

// Lists in four columns of seven; the line being edited is left out and the cursor put back
// where it was in the log window.
// The other stations' contacts, when given, follow the log's, each call once.
void PartialCallCheck(console::Console& c, const core::ContestLog& log, std::string_view text,
                      const scoring::OthersIndex* others = nullptr);
void PartialDistrictCheck(console::Console& c, const core::ContestLog& log, std::string_view text,
                          const scoring::OthersIndex* others = nullptr);

}  // namespace kal::screens
