#pragma once
// The prompt for the log name when the command line gives none.
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace kal::screens {

// An empty line, then the prompt, on the cleared screen.
void ShowLogNamePrompt(console::Console& c);
// The line typed after the prompt (at most 126 characters); none when the operator leaves
// with Ctrl-C, Ctrl-D or Esc on an empty line.
std::optional<std::string> ReadLogNameLine(console::Console& c);
// A note on what became of the name typed, broken between words to fit the screen's rows,
// and the prompt again below it.
void ShowLogNameNote(console::Console& c, std::string_view note);

}  // namespace kal::screens
