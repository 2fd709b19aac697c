#pragma once
// The files made from the log for the run: PRINTLOG's NAME.FIL, NAME.ADI and NAME.CBR.
#include "output/contest_records.h"

namespace kal {
struct App;
}

namespace kal::control {

// The run's records the writers read.
output::ContestRecords ContestRecordsOf(const App& app);
// The PRINTLOG dialog, then the printed log with the program date.
void PrintContestLog(App& app);
// The ADIF file with the program date.
void ExportAdif(App& app);
// The Cabrillo file with the settings of the run.
void ExportCabrillo(App& app);

}  // namespace kal::control
