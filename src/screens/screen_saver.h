#pragma once
// Alt-M: the falling banner until a key is waiting.
#include <string_view>

namespace kal {
struct App;
}

namespace kal::screens {

void RunScreenSaver(App& app, std::string_view text);

}  // namespace kal::screens
