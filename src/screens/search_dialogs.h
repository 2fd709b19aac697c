#pragma once
// The " SEARCH IN THE LOG " and " JUMP TO " dialogs, and the mark of a line a search found.
#include <string>

#include "console/console.h"

namespace kal::screens {

// Asks for the text to search for (at most 12 characters, as typed).
std::string AskSearchText(console::Console& c);
// Asks for a contact number; returns the first word typed.
std::string AskJumpNumber(console::Console& c);
// Marks the line at the log window row right behind its call.
void DrawSearchMark(console::Console& c, int row, int callLength);

}  // namespace kal::screens
