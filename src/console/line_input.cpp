// Placeholder until this module is built.
#include "console/line_input.h"
#include "app.h"

namespace kal::console {
EditExit LineInput(App&, int, int, int, std::string&) { return kExitAccept; }
}  // namespace kal::console
