// Placeholder until this module is built.
#include "control/help.h"
#include "app.h"

namespace kal::control {
const std::vector<std::string>& HelpText() { static const std::vector<std::string> lines; return lines; }
void ShowHelp(App&) {}
}  // namespace kal::control
