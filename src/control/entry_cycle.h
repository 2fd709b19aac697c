#pragma once
// The cycle that takes one contact after another.

namespace kal {
struct App;
}

namespace kal::control {

// Never returns normally: the run ends by a confirmed quit or a fatal error.
void EntryCycle(App& app);
void CallCheck(App& app);

}  // namespace kal::control
