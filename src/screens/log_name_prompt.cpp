#include "screens/log_name_prompt.h"

#include <algorithm>
#include <vector>

namespace kal::screens {
namespace {

constexpr std::string_view kLogNamePrompt = "Enter file name (max. 8 char) : ";
constexpr int kLongestTypedLine = 126;
// A note row stops short of the last column, so that the terminal never wraps it.
constexpr std::size_t kNoteWidth = 79;

// The note's words on rows of at most kNoteWidth characters; a longer word is split.
std::vector<std::string> NoteRows(std::string_view note) {
  std::vector<std::string> rows;
  std::string row;
  std::size_t at = 0;
  while (at < note.size()) {
    const std::size_t end = std::min(note.find(' ', at), note.size());
    std::string_view word = note.substr(at, end - at);
    at = end + 1;
    if (!row.empty() && row.size() + 1 + word.size() > kNoteWidth) {
      rows.push_back(row);
      row.clear();
    }
    if (!row.empty()) row += ' ';
    while (row.size() + word.size() > kNoteWidth) {
      const std::size_t room = kNoteWidth - row.size();
      row += word.substr(0, room);
      word.remove_prefix(room);
      rows.push_back(row);
      row.clear();
    }
    row += word;
  }
  rows.push_back(row);
  return rows;
}

}  // namespace

void ShowLogNamePrompt(console::Console& c) {
  console::WriteLineEnd(c);
  console::WriteText(c, kLogNamePrompt);
}

std::optional<std::string> ReadLogNameLine(console::Console& c) {
  return console::ReadLineOrLeave(c, kLongestTypedLine);
}

void ShowLogNameNote(console::Console& c, std::string_view note) {
  for (const std::string& row : NoteRows(note)) {
    console::WriteText(c, row);
    console::WriteLineEnd(c);
  }
  console::WriteText(c, kLogNamePrompt);
}

}  // namespace kal::screens
