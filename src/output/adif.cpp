// Placeholder until this module is built.
#include "output/adif.h"
#include "app.h"

namespace kal::output {
void ExportAdif(App&) {}
std::string AdifText(const App&, std::string_view) { return {}; }
}  // namespace kal::output
