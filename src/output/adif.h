#pragma once
// ADIF export.
#include <string>
#include <string_view>

namespace kal {
struct App;
}

namespace kal::output {

void ExportAdif(App& app);
// The file's bytes; today is DDMMYY.
std::string AdifText(const App& app, std::string_view today);

}  // namespace kal::output
