#pragma once
// ADIF export.
#include <string>
#include <string_view>

#include "output/contest_records.h"

namespace kal::output {

// The file's bytes; today is DDMMYY.
std::string AdifText(const ContestRecords& records, std::string_view today);
// Writes them to the file (whole, through a temporary file).
void ExportAdif(const ContestRecords& records, std::string_view today, const std::string& fileName);

}  // namespace kal::output
