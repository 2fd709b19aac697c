// Placeholder until this module is built.
#include "console/field_editors.h"
#include "app.h"

namespace kal::console {
// These four editors accept at once: they read no key, ignore their App and leave the string they
// are given unchanged.
EditExit CallFieldEditor(App&, core::CountedString<14>&) { return kExitAccept; }
EditExit ReportFieldEditor(App&, int, core::CountedString<3>&) { return kExitAccept; }
EditExit NumberFieldEditor(App&, core::CountedString<4>&) { return kExitAccept; }
EditExit DistrictFieldEditor(App&, core::CountedString<2>&) { return kExitAccept; }
void WipeOrMarkInvalid(App&, int) {}
std::string SaverBanner(const App&) { return {}; }
void ShowModeCursor(App&) {}
}  // namespace kal::console
