#pragma once
// The one-line input of the header form and the time and date dialogs.
#include <string>

#include "console/field_editors.h"

namespace kal::console {

// Edits `text` at window (column, row), at most maxLength characters; returns 0, 1, 3, 4 or 5.
EditExit LineInput(App& app, int column, int row, int maxLength, std::string& text);

}  // namespace kal::console
