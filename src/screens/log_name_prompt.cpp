/*
 * Writes the log name prompt and reads the answer; no state is kept here, so the caller shows the
 * prompt or a note before each read.
 */
#include "screens/log_name_prompt.h"

namespace kal::screens {
namespace {

constexpr std::string_view kLogNamePrompt = "Enter file name (max. 8 char) : ";
// Limits typing only; the prompt's 8 characters are not enforced here.
constexpr int kLongestTypedLine = 126;

}  // namespace

void ShowLogNamePrompt(console::Console& c) {
  console::WriteLineEnd(c);
  console::WriteText(c, kLogNamePrompt);
}

std::optional<std::string> ReadLogNameLine(console::Console& c) {
  return console::ReadLineOrLeave(c, kLongestTypedLine);
}

void ShowLogNameNote(console::Console& c, std::string_view note) {
  console::WriteText(c, note);
  console::WriteLineEnd(c);
  console::WriteText(c, kLogNamePrompt);
}

}  // namespace kal::screens
