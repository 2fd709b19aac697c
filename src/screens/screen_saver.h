#pragma once
// Alt-M: the falling banner until a key is waiting.
#include <random>
#include <string>
#include <string_view>

#include "console/console.h"

namespace kal::screens {

// Runs the saver over the whole screen; worked time stands still while it runs.
void RunScreenSaver(console::Console& c, std::mt19937& random, bool& workedTimeRunning,
                    std::string_view text);
// "KALDERON TEST ver 3.3\xE1  op." followed by the own call.
std::string SaverBanner(std::string_view ownCall);

}  // namespace kal::screens
