#pragma once
// The cycle that takes one contact after another.
#include <string>

namespace kal {
struct App;
}

namespace kal::control {

// Never returns normally: the run ends by a confirmed quit or a fatal error.
void EntryCycle(App& app);
void CallCheck(App& app);
// What the operator is told once the log has no slot left for a new contact.
std::string LogFullNotice(const App& app);

}  // namespace kal::control
