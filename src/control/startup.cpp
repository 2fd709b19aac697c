// Placeholder until this module is built.
#include "control/startup.h"
#include "app.h"

namespace kal::control {
bool IsValidLogName(std::string_view) { return false; }
void RunLogger(App&, const std::optional<std::string>&) {}
}  // namespace kal::control
