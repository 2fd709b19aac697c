#pragma once
// Duplicate detection and the listing of earlier contacts with the same station.
#include <string>
#include <string_view>

namespace kal {
struct App;
}

namespace kal::scoring {

std::string NormaliseCall(std::string_view call);
bool CheckDuplicate(App& app, std::string_view call, std::string_view band, int period);

}  // namespace kal::scoring
