#pragma once
// The texts of the messages stations send one another beside the bucket: a station's status
// with its clock ("clock=MS", milliseconds since 1970-01-01 00:00 UTC on the program's clock)
// and a talk line ("hz=N text=TEXT", the frequency 0 when none is passed). Fields are
// separated by one blank; a reader skips fields it does not know, so later programs may add
// some in front of "text=", which runs to the end.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kal::core {

// The longest talk line typed and shown.
inline constexpr std::size_t kMaxTalkText = 40;

std::string StatusText(int64_t clockMillis);
// The clock of a status; none when the text holds no readable clock.
std::optional<int64_t> StatusClock(std::string_view text);

struct TalkLine {
  uint32_t hz = 0;  // a frequency to go to, 0 when none
  std::string text;
};

std::string TalkText(const TalkLine& line);
// A talk line as received: its text cut to kMaxTalkText; none when it holds control
// characters or a frequency that is no number or off the contest's bands, or
// none when there is neither text nor a frequency.
std::optional<TalkLine> ParseTalk(std::string_view text);

}  // namespace kal::core
