#pragma once
// The records the printed log, ADIF and Cabrillo are built from, read only.
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "core/frequency_file.h"
#include "core/station_contacts.h"
#include "scoring/score_tally.h"
#include "scoring/station_tally.h"

namespace kal::output {

struct ContestRecords {
  const core::ContestLog& log;
  const core::ContestHeader& header;
  const scoring::ScoreTally& tally;
  const scoring::WorkedDistricts& worked;
  const core::SlotFrequencies& frequencies;
  // A station of several computers: this computer's transmitter ID, the others' contacts and
  // the whole station's contacts in its order, which the Cabrillo export writes.
  const core::OtherStations* others = nullptr;
  std::string_view station = {};
  const std::vector<scoring::StationEntry>* order = nullptr;
};

}  // namespace kal::output
