#pragma once
// Text put into a page: every character HTML gives a meaning to is escaped, so that whatever
// came from the wire or a file shows as text.
#include <string>
#include <string_view>

namespace kal::board {

std::string HtmlEscape(std::string_view text);

// The length of the valid UTF-8 sequence at `at` (shortest form, no surrogates), or 0.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t at);

// The bytes as valid UTF-8: each byte that is not part of a valid sequence as U+FFFD.
std::string ValidUtf8(std::string_view bytes);

}  // namespace kal::board
