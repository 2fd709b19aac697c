#pragma once
// PRINTLOG: the paginated contest log file.
#include <cstdint>
#include <string>

#include "core/print_settings.h"
#include "output/contest_records.h"
#include "platform/common/clock.h"

namespace kal::output {

// The whole file body for the given date.
std::string WritePrintFile(const ContestRecords& records, const core::PrintSettings& settings,
                           const platform::CalendarDate& today);
// Writes it to the file (whole, through a temporary file).
void PrintContestLog(const ContestRecords& records, const core::PrintSettings& settings,
                     const platform::CalendarDate& today, const std::string& fileName);

}  // namespace kal::output
