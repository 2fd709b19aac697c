/*
 * Lets the lines flow down a framed window, with a count of rows since the last pause to tell when
 * a page is full and the last key read to carry Esc out of the loop.
 */
#include "screens/log_check_popup.h"

#include "platform/terminal/keys.h"

namespace kal::screens {
namespace {

constexpr int kX1 = 2, kY1 = 3, kX2 = 79, kY2 = 23;
constexpr console::TextAttribute kTitleAttr = 11, kFrameAttr = 12;
constexpr int kLinesPerPause = kY2 - kY1 - 1;  // the interior's rows

}  // namespace

void ShowLogCheckPopup(console::Console& c, const std::vector<std::string>& lines,
                       std::string_view title) {
  console::SetBackground(c, console::kBlue);
  console::OpenPopup(c, kX1, kY1, kX2, kY2, std::string(title), kTitleAttr, kFrameAttr);
  console::HideCursor(c);
  console::SetTextColour(c, console::kWhite);
  console::ClearWindow(c);
  int shown = 0;
  platform::KeyCode lastKey = 0;
  for (std::size_t i = 0; i < lines.size() && lastKey != platform::kKeyEsc; ++i) {
    ++shown;
    console::WriteText(c, " " + lines[i]);
    // The line end of a full page waits until after the pause: written on the 19th row at once, it
    // would scroll the top line away unread.
    if (shown != kLinesPerPause && i + 1 < lines.size()) console::WriteLineEnd(c);
    if (shown == kLinesPerPause && i + 1 < lines.size()) {
      shown = 0;
      // A whole key, so that an extended key does not also pass the next pause.
      lastKey = console::ReadKeyCode(c);
      console::WriteLineEnd(c);
    }
  }
  // Esc at a pause closes the pop-up without asking for a second key.
  if (lastKey != platform::kKeyEsc) console::ReadKeyCode(c);
  console::FlushKeyboard(c);
  console::ClosePopup(c);
}

}  // namespace kal::screens
