/*
 * Asks whether to quit in a small pop-up, and blanks the screen or the call field for what comes
 * after the answer.
 */
#include "screens/quit_prompt.h"

#include <string>

#include "screens/main_screen.h"

namespace kal::screens {
namespace {

constexpr int kQuitX1 = 18, kQuitY1 = 22, kQuitX2 = 45, kQuitY2 = 24;
constexpr console::TextAttribute kQuitTitleAttr = 12, kQuitFrameAttr = 14;
constexpr int kCallFieldWidth = 14;

}  // namespace

uint8_t AskQuit(console::Console& c) {
  console::OpenPopup(c, kQuitX1, kQuitY1, kQuitX2, kQuitY2, " QUIT ", kQuitTitleAttr,
                     kQuitFrameAttr);
  console::ClearWindow(c);
  console::MoveCursor(c, 2, 1);
  console::WriteText(c, "  Are you sure ?  (Y/N) ");
  // The text starts at column 2 and its Y is the 20th character, so the cursor rests on that Y.
  console::MoveCursor(c, 21, 1);
  uint8_t key = console::ReadRawKey(c);
  if (key == 0) console::ReadRawKey(c);
  console::ClosePopup(c);
  // The key is returned as typed, so the caller decides what counts as yes, in either case.
  return key;
}

void ClearScreenForExit(console::Console& c) {
  console::SetTextColour(c, console::kLightGrey);
  console::RestoreNormalAttribute(c);
  console::SetWindow(c, 1, 1, 80, 25);
  console::ClearWindow(c);
}

void ClearCallField(console::Console& c, int row) {
  UseLogWindow(c);
  console::MoveCursor(c, kCallColumn, row);
  console::WriteText(c, std::string(kCallFieldWidth, ' '));
  // Writing the blanks moved the cursor past the field.
  console::MoveCursor(c, kCallColumn, row);
}

}  // namespace kal::screens
