// Placeholder until this module is built.
#include "control/commands.h"
#include "app.h"

namespace kal::control {
bool RunCommand(App&, std::string_view) { return false; }
void ConfirmQuit(App&) {}
void SelectArea(App&, int, int, int, bool) {}
void ShowNotice(App&, std::string_view) {}
}  // namespace kal::control
