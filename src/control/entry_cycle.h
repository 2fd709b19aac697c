#pragma once
// The cycle that takes one contact after another.
#include <string>
#include <string_view>

#include "core/contest_log.h"

namespace kal {
struct App;
}

namespace kal::control {

// Never returns normally: the run ends by a confirmed quit or a fatal error.
void EntryCycle(App& app);
// What the operator is told when a call is typed on the command line below a full log.
inline constexpr const char* kLogFullNotice = "Log full - no more QSOs";
// Why a district was emptied when the contact was completed.
std::string UnknownDistrictNotice(std::string_view district);
// What the operator is told at start-up about a full log.
std::string LogFullNotice(const core::ContestLog& log);

}  // namespace kal::control
