#pragma once
// Alt-S: searching the log backwards for a number, call or district.
#include "core/counted_string.h"

namespace kal {
struct App;
}

namespace kal::control {

struct SearchState {
  core::CountedString<12> searchText;
};

// Asks for the text, then moves up the log to each line that holds it until Esc or line 1.
void SearchLog(App& app);
// Whether the line holds the search text; a line that does is marked on screen.
bool MatchesSearch(App& app, int index);

}  // namespace kal::control
