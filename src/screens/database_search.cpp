/*
 * Runs two pop-ups in turn on the same part of the screen: the first reads a text, the second
 * lists the matching entries, numbered from 1, with a pause after a full page. The first is closed
 * before the second opens. On return the background is green, whatever it was on entry.
 */
#include "screens/database_search.h"

#include <string>

#include "platform/terminal/keys.h"

namespace kal::screens {

namespace {
constexpr int kAskX1 = 50, kAskY1 = 2, kAskX2 = 75, kAskY2 = 4;
constexpr int kFoundX1 = 50, kFoundY1 = 2, kFoundX2 = 76, kFoundY2 = 25;
constexpr console::TextAttribute kPopupTitleAttr = 11, kPopupFrameAttr = 12;
constexpr int kSearchTextLength = 14;
// Rows 2 to 25 less the two frame rows leave 22 lines, so a page just fills the pop-up.
constexpr int kMatchesPerPause = 22;
}  // namespace

void SearchDatabase(console::Console& c, const core::CallDatabase& db) {
  console::SetBackground(c, console::kBlue);
  console::OpenPopup(c, kAskX1, kAskY1, kAskX2, kAskY2, " SEARCH DBASE ", kPopupTitleAttr,
                     kPopupFrameAttr);
  console::ClearWindow(c);
  console::MoveCursor(c, 3, 1);
  std::string text = console::UpperCase(console::ReadLine(c, kSearchTextLength));
  console::ClosePopup(c);

  console::OpenPopup(c, kFoundX1, kFoundY1, kFoundX2, kFoundY2, " FOUND in DBASE ", kPopupTitleAttr,
                     kPopupFrameAttr);
  console::HideCursor(c);
  console::ClearWindow(c);

  const std::vector<std::string_view> found = core::EntriesContaining(db, text);
  int n = 0;
  int shown = 0;
  platform::KeyCode lastKey = 0;
  for (std::size_t i = 0; i < found.size() && lastKey != platform::kKeyEsc; ++i) {
    ++n;
    ++shown;
    console::WriteText(c, " ");
    console::WriteNumber(c, n, 5);
    console::WriteText(c, "  ");
    console::WriteText(c, found[i]);
    if (shown != kMatchesPerPause) {
      console::WriteLineEnd(c);
      continue;
    }
    shown = 0;
    // A whole key, so that an extended key does not also pass the next pause.
    lastKey = console::ReadKeyCode(c);
    console::WriteLineEnd(c);
  }
  if (found.empty()) console::WriteText(c, "  Nothing found...");
  // Esc at a pause closes the listing at once; otherwise one more key is awaited here, so that the
  // last lines can be read.
  if (lastKey != platform::kKeyEsc) console::ReadKeyCode(c);
  console::FlushKeyboard(c);
  console::ClosePopup(c);
  console::SetBackground(c, console::kGreen);
}

}  // namespace kal::screens
