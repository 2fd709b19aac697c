// Placeholder until this module is built.
#include "output/cabrillo.h"
#include "app.h"

namespace kal::output {
void ExportCabrillo(App&) {}
std::string CabrilloText(const App&) { return {}; }
}  // namespace kal::output
