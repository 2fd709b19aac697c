#pragma once
// The full-screen entry form of the station header for a new log.
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/contest_header.h"
#include "core/district_table.h"
#include "screens/field_editors.h"

namespace kal::screens {

// Shows the form over the whole screen and asks for every field, the district until it is a
// valid one (the valid codes are listed below the form meanwhile), until the operator accepts
// it all with Enter. Returns the header typed, or none when the operator leaves the form with
// Ctrl-C or Ctrl-D.
std::optional<core::ContestHeader> EnterContestHeader(console::Console& c,
                                                      const core::ContestHeader& start,
                                                      const core::DistrictTable& districts,
                                                      std::string_view logFileName,
                                                      std::string_view parFileName);

}  // namespace kal::screens
