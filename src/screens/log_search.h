#pragma once
// Alt-S log search and the partial call and district checks.
#include <string_view>

#include "core/counted_string.h"

namespace kal {
struct App;
}

namespace kal::screens {

struct SearchState {
  core::CountedString<12> searchText;
};

void SearchLog(App& app);
bool MatchesSearch(App& app, int index);
void PartialCallCheck(App& app, std::string_view text);
void PartialDistrictCheck(App& app, std::string_view text);

}  // namespace kal::screens
