// Placeholder until this module is built.
#include "console/log_search.h"
#include "app.h"

namespace kal::console {
void SearchLog(App&) {}
bool MatchesSearch(App&, int) { return false; }
void PartialCallCheck(App&, std::string_view) {}
void PartialDistrictCheck(App&, std::string_view) {}
}  // namespace kal::console
