#pragma once
// The full-screen entry form of the station header for a new log.
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/contest_header.h"
#include "core/district_table.h"
#include "screens/field_editors.h"

namespace kal::screens {

// Shows the form over the whole screen and asks for every field, the district until it is a
// valid one, until the operator accepts it all with Enter. Returns the header typed.
core::ContestHeader EnterContestHeader(console::Console& c, const core::ContestHeader& start,
                                       const core::DistrictTable& districts,
                                       std::string_view logFileName, std::string_view parFileName);

}  // namespace kal::screens
