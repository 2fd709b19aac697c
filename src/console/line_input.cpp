#include "console/line_input.h"

#include "console/console.h"
#include "platform/common/cp437.h"
#include "platform/terminal/keys.h"

namespace kal::console {

namespace {
constexpr uint8_t kFirstTaken = 38;  // characters 33..37 are refused
constexpr uint8_t kLastTaken = 168;
}  // namespace

EditExit LineInput(Console& c, int column, int row, int maxLength, std::string& text, bool& changed,
                   bool leaveKeys) {
  const std::size_t max = static_cast<std::size_t>(maxLength > 0 ? maxLength : 0);
  std::size_t p = 1;  // the 1-based position the next character goes to

  MoveCursor(c, column, row);
  WriteText(c, text.empty() ? std::string(max, ' ') : text);
  MoveCursor(c, column, row);

  for (;;) {
    const uint8_t key = ReadRawKey(c);
    // An extended key arrives as 0 and then its scan code; the second read must happen even for
    // unused keys, or the code would be taken as text.
    if (key == 0) {
      switch (ReadRawKey(c)) {
        case platform::scan::kUp:
          return kExitReenter;
        case platform::scan::kDown:
          return kExitKeepEditing;
        case platform::scan::kLeft:
          if (p > 1) --p;
          MoveCursor(c, column + static_cast<int>(p) - 1, row);
          break;
        case platform::scan::kRight:
          if (p < max) ++p;
          MoveCursor(c, column + static_cast<int>(p) - 1, row);
          break;
        case platform::scan::kDel:
          if (p <= text.size()) text.erase(p - 1, 1);
          MoveCursor(c, column, row);
          // The added blank wipes the last character's old cell after the text moves left.
          WriteText(c, text + " ");
          MoveCursor(c, column + static_cast<int>(p) - 1, row);
          break;
        default:
          break;
      }
      continue;
    }
    if (key == platform::kKeyEnter) return kExitAccept;
    if (key == platform::kKeyEsc) return kExitCancel;
    if (leaveKeys && (key == platform::kKeyCtrlC || key == platform::kKeyCtrlD)) return kExitLeave;
    if (key == platform::kKeyTab) return kExitBack;
    // Removes the last character wherever the cursor stands, then puts the position after the end.
    if (key == platform::kKeyBackspace) {
      if (!text.empty()) text.pop_back();
      MoveCursor(c, column, row);
      WriteText(c, std::string(max, ' '));
      MoveCursor(c, column, row);
      WriteText(c, text);
      p = text.size() + 1;
      continue;
    }
    // A letter is taken as its capital, which may be two letters (ß as SS).
    for (char capital : platform::Cp437UpperCase(key)) {
      const auto taken = static_cast<uint8_t>(capital);
      if (taken != platform::kKeySpace && (taken < kFirstTaken || taken > kLastTaken)) continue;
      if (text.size() >= max) break;
      // Set here but not cleared at the start, so the caller initialises it.
      changed = true;
      if (p <= text.size()) {
        text[p - 1] = capital;
      } else {
        text.push_back(capital);
      }
      MoveCursor(c, column, row);
      WriteText(c, text);
      // Uses p before it is raised: with column 10 and p 1, the cursor goes to 11, where position
      // 2 belongs.
      MoveCursor(c, column + static_cast<int>(p), row);
      ++p;
    }
  }
}

}  // namespace kal::console
