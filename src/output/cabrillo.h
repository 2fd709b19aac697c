#pragma once
// Cabrillo 3.0 export.
#include <string>

namespace kal {
struct App;
}

namespace kal::output {

void ExportCabrillo(App& app);
std::string CabrilloText(const App& app);

}  // namespace kal::output
