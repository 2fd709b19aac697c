#pragma once
// The help page.
#include <string>
#include <vector>

namespace kal {
struct App;
}

namespace kal::screens {

// The help text's lines, cp437.
const std::vector<std::string>& HelpText();
void ShowHelp(App& app);

}  // namespace kal::screens
