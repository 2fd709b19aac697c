// Placeholder until this module is built.
#include "console/screen_saver.h"
#include "app.h"

namespace kal::console {
void RunScreenSaver(App&, std::string_view) {}
}  // namespace kal::console
