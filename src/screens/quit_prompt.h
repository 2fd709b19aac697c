#pragma once
// The quit question and the screens around it.
#include <cstdint>

#include "console/console.h"

namespace kal::screens {

// Asks " QUIT " in a pop-up; returns the key answered (an extended key's scan code is read
// too, so that it never reaches a field as a letter, and its 0 is returned).
uint8_t AskQuit(console::Console& c);
// The whole screen blank in the normal attribute, as the program leaves it.
void ClearScreenForExit(console::Console& c);
// The call field blank on the row, the cursor at its start in the log window.
void ClearCallField(console::Console& c, int row);

}  // namespace kal::screens
