#include "control/run_end.h"

#include <exception>
#include <new>

#include "console/console.h"
#include "control/app.h"
#include "control/call_lookup.h"
#include "control/keyer.h"
#include "control/parameter_file.h"
#include "control/results.h"
#include "control/rig_control.h"
#include "control/startup.h"
#include "control/station_net.h"
#include "control/tick_steps.h"
#include "core/call_database.h"
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "core/frequency_file.h"
#include "platform/files/file_ops.h"
#include "platform/terminal/terminal.h"

namespace kal::control {
namespace {

RunOutcome FatalOutcome(const platform::FatalError& error) {
  return {error.code, 0, platform::FatalReportLine(error), "", ""};
}

// A stop from outside: the clock stops, then what the quit saves is saved. Before start-up
// has read the files there is nothing to save (a rewrite then would lose the log).
RunOutcome SaveAndStop(App& app, int signalNumber) {
  StopRunActivities(app);
  try {
    if (app.started.filesLoaded) SaveForQuit(app);
  } catch (const platform::FatalError& error) {
    return FatalOutcome(error);
  } catch (const std::bad_alloc&) {
    return FatalOutcome({platform::kErrorOutOfMemory, "SaveForQuit"});
  }
  return {128 + signalNumber, signalNumber, "", "", ""};
}

RunOutcome RunUntilItEnds(App& app, const std::optional<std::string>& logNameArgument) {
  try {
    RunLogger(app, logNameArgument);
    return {};
  } catch (const ProgramEnd& end) {
    return {end.code, 0, "", "", ""};
  } catch (const platform::StopRequested& stop) {
    return SaveAndStop(app, stop.signalNumber);
  } catch (const platform::FatalError& error) {
    return FatalOutcome(error);
  } catch (const std::bad_alloc&) {
    return FatalOutcome({platform::kErrorOutOfMemory, "main"});
  } catch (const std::exception& e) {
    return {kInternalFault, 0, "", std::string("kalderon: internal error: ") + e.what(), ""};
  }
}

}  // namespace

void SaveForQuit(App& app) {
  // The parameter file's write checks the lock first: nothing is saved over another program.
  WriteParameterFile(app);
  core::RewriteLog(app.log, app.names.logFileName);
  core::KeepFrequenciesWithContacts(core::FrequencyFileName(app.names.logName), app.frequencies,
                                    app.log.records, app.log.nextIndex - 1);
  if (app.switches.dbaseOn) SaveCallDatabase(app.db, app.names.logName);
  FinishNet(app);
  FinishResults(app);
}

void StopRunActivities(App& app) {
  StopTick(app);
  ReleaseTransmitter(app);
  ReleaseRadioPttNow(app.rig);
}

RunOutcome RunToEnd(App& app, const std::optional<std::string>& logNameArgument) {
  RunOutcome outcome = RunUntilItEnds(app, logNameArgument);
  StopRunActivities(app);
  if (app.rig.pttReleaseUnconfirmed) outcome.warning = std::string(kPttUnconfirmedWarning);
  if (const std::string refused = NetRefusalWarning(app.net, app.names.logFileName);
      !refused.empty()) {
    outcome.warning += (outcome.warning.empty() ? "" : "\n") + refused;
  }
  // Only now, with everything saved, may another run take the log.
  app.logLock.Release();
  return outcome;
}

}  // namespace kal::control
