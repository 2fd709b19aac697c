#pragma once
// The run's periodic tick (about 18.2 a second, during every wait): an ordered list of named
// steps, each run in turn on every tick while the part it serves is there. Start-up before the
// main screen has a list of its own. A step that needs nothing done on the coming ticks asks
// the wait, through the console, for the tick it needs.
#include <span>
#include <string_view>
#include <vector>

namespace kal {
struct App;
}

namespace kal::control {

struct TickStep {
  std::string_view name;
  // The step belongs to this run's tick: its part is there when the tick starts.
  bool (*present)(const App& app);
  // Once when the tick starts, before its first run: what the step needs set up (nullptr:
  // nothing).
  void (*start)(App& app);
  void (*run)(App& app);
};

// Before the main screen (log name, header form, the start-up help page): the radio's alarm.
std::span<const TickStep> StartupTick();
// On the main screen, in this order: clock, radio, station link, results, keyer, recording,
// statistics (last, so that it draws what the steps before it changed).
std::span<const TickStep> MainScreenTick();

struct TickState {
  std::vector<const TickStep*> running;  // the steps the tick runs now, in order
};

// Sets up the steps of the list whose parts this run has and runs them on the console's tick
// from now on, in place of whatever it ran before.
void StartTick(App& app, std::span<const TickStep> steps);
// The running steps once, in order: what one tick does.
void RunTick(App& app);
// The console's tick runs nothing any more.
void StopTick(App& app);

}  // namespace kal::control
