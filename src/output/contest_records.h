#pragma once
// The records the printed log, ADIF and Cabrillo are built from, read only.
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "core/frequency_file.h"
#include "core/station_contacts.h"
#include "scoring/score_tally.h"

namespace kal::output {

struct ContestRecords {
  const core::ContestLog& log;
  const core::ContestHeader& header;
  const scoring::ScoreTally& tally;
  const scoring::WorkedDistricts& worked;
  const core::SlotFrequencies& frequencies;
  // A station of several computers: this computer's transmitter ID and the others' contacts,
  // which the Cabrillo export writes with the log's.
  const core::OtherStations* others = nullptr;
  std::string_view station = {};
};

}  // namespace kal::output
