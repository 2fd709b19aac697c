#include "screens/search_dialogs.h"

#include <string>

#include "screens/main_screen.h"

namespace kal::screens {

using namespace console;

namespace {

// The " SEARCH IN THE LOG " dialog: one row of interior, screen columns 23-49 of row 23.
constexpr int kSearchX1 = 22, kSearchY1 = 22, kSearchX2 = 50, kSearchY2 = 24;
constexpr int kSearchTextLength = 12;
// The " JUMP TO " dialog: one row of interior, screen columns 24-40 of row 23.
constexpr int kJumpX1 = 23, kJumpY1 = 22, kJumpX2 = 41, kJumpY2 = 24;
constexpr TextAttribute kDialogTitleAttr = 11, kDialogFrameAttr = 12;
constexpr int kPromptColumn = 3;
constexpr int kLongestTypedLine = 126;
// Drawn right behind the call of a line the search stopped on.
constexpr uint8_t kSearchMark = 17;

// Reads lines until one holds a word and returns that first word; blanks and empty lines
// before it are skipped.
std::string ReadFirstWord(Console& c) {
  for (;;) {
    std::string line = ReadLine(c, kLongestTypedLine);
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    return line.substr(start, end - start);
  }
}

}  // namespace

std::string AskSearchText(Console& c) {
  OpenPopup(c, kSearchX1, kSearchY1, kSearchX2, kSearchY2, " SEARCH IN THE LOG ", kDialogTitleAttr,
            kDialogFrameAttr);
  ClearWindow(c);
  SetTextColour(c, kWhite);
  MoveCursor(c, kPromptColumn, 1);
  std::string text = ReadLine(c, kSearchTextLength);
  ClosePopup(c);
  return text;
}

std::string AskJumpNumber(Console& c) {
  OpenPopup(c, kJumpX1, kJumpY1, kJumpX2, kJumpY2, " JUMP TO ", kDialogTitleAttr, kDialogFrameAttr);
  ClearWindow(c);
  SetTextColour(c, kWhite);
  MoveCursor(c, kPromptColumn, 1);
  WriteText(c, "QSO Nr : ");
  std::string word = ReadFirstWord(c);
  ClosePopup(c);
  return word;
}

void DrawSearchMark(Console& c, int row, int callLength) {
  MoveCursor(c, kCallColumn + callLength, row);
  SetTextColour(c, kLightMagenta);
  WriteChar(c, kSearchMark);
  SetTextColour(c, kWhite);
}

}  // namespace kal::screens
