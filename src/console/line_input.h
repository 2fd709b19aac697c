#pragma once
// The one-line input of the forms and the time and date dialogs.
#include <string>

#include "console/console.h"
#include "console/edit_exit.h"

namespace kal::console {

// Edits `text` at window (column, row), at most maxLength characters; returns 0, 1, 3, 4 or 5.
// `changed` is set when a character is taken.
EditExit LineInput(Console& c, int column, int row, int maxLength, std::string& text,
                   bool& changed);

}  // namespace kal::console
