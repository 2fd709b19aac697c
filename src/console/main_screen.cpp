// Placeholder until this module is built.
#include "console/main_screen.h"
#include "app.h"

namespace kal::console {
void UseLogWindow(Console&) {}
void DrawHeaderBox(App&) {}
void DrawLogFrame(App&) {}
void PaintField(Console&, int, int, int, std::string_view) {}
void DrawLogLine(App&, int, int) {}
void DrawLogPage(App&, PageDirection) {}
void FillLogWindow(App&) {}
}  // namespace kal::console
