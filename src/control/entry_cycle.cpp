// Placeholder until this module is built.
#include "control/entry_cycle.h"
#include "app.h"

namespace kal::control {
void EntryCycle(App&) {}
void CallCheck(App&) {}
}  // namespace kal::control
