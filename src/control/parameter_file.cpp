#include "control/parameter_file.h"

#include "console/line_input.h"
#include "control/app.h"
#include "platform/files/file_lock.h"
#include "screens/header_form.h"

namespace kal::control {

void ReadParameterFile(App& app) {
  const core::ParameterValues values = core::ReadParameterFile(app.run.parFileName);
  app.header = values.header;
  app.run.workedTicks = values.workedTicks;
  app.run.dbaseOn = values.dbaseOn;
  app.run.chkOn = values.chkOn;
  app.run.parFileCutShort = values.cutShort;
}

void WriteParameterFile(App& app) {
  core::ParameterValues values;
  values.header = app.header;
  values.workedTicks = app.run.workedTicks;
  values.dbaseOn = app.run.dbaseOn;
  values.chkOn = app.run.chkOn;
  platform::KeepLogLockOrFail(app.logLock, app.run.logName);
  core::WriteParameterFile(values, app.run.parFileName);
}

void EnterContestHeader(App& app) {
  std::optional<core::ContestHeader> typed = screens::EnterContestHeader(
      app.console, app.header, app.districts, app.run.logFileName, app.run.parFileName);
  if (!typed) {
    // Left before the header was accepted: the new log leaves nothing behind.
    app.logLock.ReleaseAndRemoveIfMade();
    throw ProgramEnd{0};
  }
  app.header = *typed;
  app.run.workedTicks = 0;
  app.run.dbaseOn = false;
  app.run.chkOn = true;
  WriteParameterFile(app);
}

}  // namespace kal::control
