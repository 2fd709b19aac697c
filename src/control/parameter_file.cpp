/*
 * Carries the run's header, worked time and two switches between App and the parameter file, with
 * core::ParameterValues in between for both directions. A new log gets its header from the form
 * instead, and its file is written at once by the same function that writes it at quit.
 */
#include "control/parameter_file.h"

#include "console/line_input.h"
#include "control/app.h"
#include "platform/files/file_lock.h"
#include "screens/header_form.h"

namespace kal::control {

void ReadParameterFile(App& app) {
  const core::ParameterValues values = core::ReadParameterFile(app.names.parFileName);
  app.header = values.header;
  app.workedTime.ticks = values.workedTicks;
  app.switches.dbaseOn = values.dbaseOn;
  app.switches.chkOn = values.chkOn;
  app.started.parFileCutShort = values.cutShort;
}

void WriteParameterFile(App& app) {
  core::ParameterValues values;
  values.header = app.header;
  values.workedTicks = app.workedTime.ticks;
  values.dbaseOn = app.switches.dbaseOn;
  values.chkOn = app.switches.chkOn;
  // Comes before the write: when the lock cannot be kept and this throws, the parameter file stays
  // as it was.
  platform::KeepLogLockOrFail(app.logLock, app.names.logName);
  core::WriteParameterFile(values, app.names.parFileName);
}

void EnterContestHeader(App& app) {
  std::optional<core::ContestHeader> typed = screens::EnterContestHeader(
      app.console, app.header, app.districts, app.names.logFileName, app.names.parFileName);
  if (!typed) {
    // Left before the header was accepted: the new log leaves nothing behind.
    app.logLock.ReleaseAndRemoveIfMade();
    throw ProgramEnd{0};
  }
  app.header = *typed;
  app.workedTime.ticks = 0;
  app.switches.dbaseOn = false;
  app.switches.chkOn = true;
  // Last, since it takes its values from app.
  WriteParameterFile(app);
}

}  // namespace kal::control
