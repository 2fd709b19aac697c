#pragma once
// Splits the bytes of a text file into lines. A line ends at CR LF, at a lone LF or at a
// lone CR, so files edited on any system read alike; the line ends are not part of a line.
#include <string_view>
#include <vector>

namespace kal::core {

inline std::vector<std::string_view> SplitTextLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    char ch = bytes[i];
    if (ch == '\r' || ch == '\n') {
      lines.push_back(bytes.substr(start, i - start));
      i += (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

}  // namespace kal::core
