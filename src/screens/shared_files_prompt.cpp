/*
 * Fills the screen with an explanation, the shared files with their name counts and the two
 * choices, then reads keys until one of them is a clear yes or no. It writes no files itself; the
 * caller acts on the answer.
 */
#include "screens/shared_files_prompt.h"

#include "platform/terminal/keys.h"

namespace kal::screens {
namespace {

constexpr uint8_t kCtrlC = 3, kCtrlD = 4;
constexpr int kNameColumn = 4;
constexpr int kNamesColumn = 18;

constexpr std::string_view kExplanation[] = {
    "These files of the log have other names too (hard links, as a backup made",
    "with cp -al or rsync --link-dest leaves them). Saving here could change them",
    "under those names as well, and the backup would not keep what it had.",
};
// These texts promise what the caller does after true or false, so they must change along with it.
constexpr std::string_view kChoices[] = {
    "Enter  go on with private copies: each file is copied to one of its own",
    "       under the same name here; the other names keep what they had",
    "Esc    stop here, nothing is written",
};

void WriteLine(console::Console& c, std::string_view text) {
  console::WriteText(c, text);
  console::WriteLineEnd(c);
}

}  // namespace

bool AskPrivateCopies(console::Console& c, const std::vector<SharedFile>& files) {
  // The window and the attribute are set before the clear, so that it covers all 80 by 25 cells in
  // the normal colours.
  console::SetWindow(c, 1, 1, 80, 25);
  console::RestoreNormalAttribute(c);
  console::ClearWindow(c);
  console::WriteLineEnd(c);
  for (std::string_view line : kExplanation) WriteLine(c, line);
  console::WriteLineEnd(c);
  for (const SharedFile& file : files) {
    // The name has columns 4-17; the count is written from column 18, over the rest of a longer
    // name.
    console::MoveCursor(c, kNameColumn, console::CursorRow(c));
    console::WriteText(c, file.name);
    console::MoveCursor(c, kNamesColumn, console::CursorRow(c));
    WriteLine(c, std::to_string(file.names) + " names");
  }
  console::WriteLineEnd(c);
  for (std::string_view line : kChoices) WriteLine(c, line);
  for (;;) {
    const uint8_t key = console::ReadRawKey(c);
    if (key == 0) {
      console::ReadRawKey(c);  // an extended key's scan code, never taken as a letter
      continue;
    }
    // Enter is a yes, while Ctrl-C and Ctrl-D arrive here as plain key codes and mean no.
    if (key == platform::kKeyEnter || key == 'Y' || key == 'y') return true;
    if (key == platform::kKeyEsc || key == 'N' || key == 'n' || key == kCtrlC || key == kCtrlD) {
      return false;
    }
  }
}

}  // namespace kal::screens
