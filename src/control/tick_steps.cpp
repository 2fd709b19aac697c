/*
 * Runs the periodic work as a list of steps, one list for start-up and one for the main screen.
 * StartTick picks the steps whose part is present, runs their start hooks and installs a console
 * handler. From then on each tick calls the picked steps in table order until StopTick empties the
 * list and removes the handler.
 */
#include "control/tick_steps.h"

#include "control/app.h"
#include "control/clock_tick.h"
#include "control/contact_scoring.h"
#include "control/contest_recording.h"
#include "control/keyer.h"
#include "control/results.h"
#include "control/rig_control.h"
#include "control/station_net.h"

namespace kal::control {
namespace {

bool Always(const App&) {
  return true;
}

bool HasRadio(const App& app) {
  return app.rig.radio != nullptr;
}

bool HasStationLink(const App& app) {
  return app.net.link != nullptr;
}

bool HasResultsLink(const App& app) {
  return app.results.link != nullptr;
}

bool IsRecording(const App& app) {
  return app.recording.recorder != nullptr;
}

// A part that does not tell when it has news is looked at on every tick.
void WakeForNextTickUnlessTold(console::Console& c, bool told) {
  // At tick 100 this asks for a wake at 101; each run has to ask again, since only the one next
  // tick is named.
  if (!told) console::WakeAtTick(c, console::CurrentTick(c) + 1);
}

void Clock(App& app) {
  ClockTick(app.console, app.clock, app.clockState, app.workedTime);
}

void Radio(App& app) {
  RigTick(app);
  WakeForNextTickUnlessTold(app.console, app.rig.tellsChanges);
}

void RadioAlarm(App& app) {
  StartupPttAlarmTick(app);
  WakeForNextTickUnlessTold(app.console, app.rig.tellsChanges);
}

void StationLink(App& app) {
  NetTick(app);
  WakeForNextTickUnlessTold(app.console, app.net.tellsChanges);
}

constexpr TickStep kStartupSteps[] = {
    {"radio alarm", HasRadio, StartRadioNews, RadioAlarm},
};

// Array order is run order, so the statistics step follows the others within a tick. A null start
// means nothing to prepare.
constexpr TickStep kMainScreenSteps[] = {
    {"clock", Always, nullptr, Clock},
    {"radio", HasRadio, StartRadioNews, Radio},
    {"station link", HasStationLink, StartNetNews, StationLink},
    {"results", HasResultsLink, StartResults, ResultsTick},
    {"keyer", Always, nullptr, KeyerTick},
    {"recording", IsRecording, nullptr, RecordingTick},
    {"statistics", Always, nullptr, ShowChangedStatistics},
};

}  // namespace

std::span<const TickStep> StartupTick() {
  return kStartupSteps;
}

std::span<const TickStep> MainScreenTick() {
  return kMainScreenSteps;
}

// Presence is tested only here: a part that appears later gets no step until StartTick runs again.
// The steps must outlive the tick, as only pointers to them are kept.
void StartTick(App& app, std::span<const TickStep> steps) {
  std::vector<const TickStep*>& running = app.tick.running;
  running.clear();
  for (const TickStep& step : steps) {
    if (!step.present(app)) continue;
    if (step.start != nullptr) step.start(app);
    running.push_back(&step);
  }
  // The handler holds app by reference, so app must stay alive until StopTick.
  console::SetTickHandler(app.console, [&app] { RunTick(app); });
}

void RunTick(App& app) {
  // A step must not start or stop the tick, which would change this list during the loop.
  for (const TickStep* step : app.tick.running) step->run(app);
}

void StopTick(App& app) {
  app.tick.running.clear();
  console::ClearTickHandler(app.console);
}

}  // namespace kal::control
