#pragma once
// Cabrillo 3.0 export.
#include <string>
#include <vector>

#include "core/cabrillo_settings.h"
#include "output/contest_records.h"

namespace kal::output {

// The contacts that get no QSO line because their time or date is no real one (a strict
// reader refuses such a line); Alt-F corrects them.
std::vector<int> ContactsNotWritten(const core::ContestLog& log);
// The station's transmitters with contacts: this computer and each other one.
std::size_t TransmitterCount(const ContestRecords& records);
std::string CabrilloText(const ContestRecords& records, const core::CabrilloSettings& settings);
// Writes the text to the file (whole, through a temporary file).
void ExportCabrillo(const ContestRecords& records, const core::CabrilloSettings& settings,
                    const std::string& fileName);

}  // namespace kal::output
