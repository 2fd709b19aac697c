#pragma once
// The help page.
#include <string>
#include <vector>

#include "console/console.h"

namespace kal::screens {

// The help text's lines, cp437.
const std::vector<std::string>& HelpText();
// Shows the help page until Esc; Up and Down scroll it a line.
void ShowHelp(console::Console& c);

}  // namespace kal::screens
