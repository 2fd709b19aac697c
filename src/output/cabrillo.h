#pragma once
// Cabrillo 3.0 export.
#include <string>

#include "core/cabrillo_settings.h"
#include "output/contest_records.h"

namespace kal::output {

std::string CabrilloText(const ContestRecords& records, const core::CabrilloSettings& settings);
// Writes the text to the file (whole, through a temporary file).
void ExportCabrillo(const ContestRecords& records, const core::CabrilloSettings& settings,
                    const std::string& fileName);

}  // namespace kal::output
