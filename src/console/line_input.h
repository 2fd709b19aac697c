#pragma once
// The one-line input of the forms and the time and date dialogs.
#include <string>

#include "console/console.h"
#include "console/edit_exit.h"

namespace kal::console {

// Edits `text` at window (column, row), at most maxLength characters; returns 0, 1, 3, 4 or 5,
// and with `leaveKeys` 7 for Ctrl-C or Ctrl-D (the operator leaves the form).
// `changed` is set when a character is taken.
EditExit LineInput(Console& c, int column, int row, int maxLength, std::string& text, bool& changed,
                   bool leaveKeys = false);

}  // namespace kal::console
