/*
 * Gathers the run's records into one bundle and hands it to the writers of the printed log, the
 * ADIF file and the Cabrillo file, each named after the log with its own extension.
 */
#include "control/log_outputs.h"

#include "control/app.h"
#include "control/clock_tick.h"
#include "control/commands.h"
#include "control/station_net.h"
#include "output/adif.h"
#include "output/cabrillo.h"
#include "output/print_file.h"
#include "screens/print_log_form.h"

namespace kal::control {

output::ContestRecords ContestRecordsOf(const App& app) {
  return {app.log, app.header, app.tally, app.worked, app.frequencies};
}

void PrintContestLog(App& app) {
  // The dialog comes before the working notice, so the notice covers only the writing and not the
  // time the operator spends answering.
  screens::AskPrintSettings(app.console, app.print);
  WorkingNotice working(app.console);
  const platform::CalendarDate today = platform::ProgramDate(app.clock, app.clockState.programTime);
  output::PrintContestLog(ContestRecordsOf(app), app.print, today, app.names.logName + ".FIL");
}

void ExportAdif(App& app) {
  WorkingNotice working(app.console);
  output::ExportAdif(ContestRecordsOf(app), QsoDateText(app.clock, app.clockState),
                     app.names.logName + ".ADI");
}

void ExportCabrillo(App& app) {
  if (app.net.link != nullptr) {
    // A station of several computers: the whole station's log and claimed score.
    CountWholeStation(app);
    // The fields are filled by position, so their order must match the struct. The tally and
    // worked tables come from app.net instead of the run's own, and the last three fields, which
    // ContestRecordsOf leaves out, add the other stations' contacts, this station's ID and the
    // counting order. CountWholeStation has to run first, as these are the results it leaves in
    // app.net.
    output::ContestRecords whole{
        app.log,         app.header,      app.net.stationTally, app.net.stationWorked,
        app.frequencies, &app.net.others, app.net.station,      &app.net.count.order};
    output::ExportCabrillo(whole, app.cabrillo, app.names.logName + ".CBR");
    return;
  }
  output::ExportCabrillo(ContestRecordsOf(app), app.cabrillo, app.names.logName + ".CBR");
}

}  // namespace kal::control
