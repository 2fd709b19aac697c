#pragma once
// The work the waits do once the screen is shown and before they sleep, each part when it is
// due: kept off the way from a key to its answer.
namespace kal {
struct App;
}

namespace kal::control {

// Hooks the idle work on the console's waits: the lock file looked at a few times a second,
// the message files whenever the voice keyer has sound.
void InstallIdleWork(App& app);

}  // namespace kal::control
