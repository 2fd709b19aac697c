/*
 * Builds and reads two short message texts, a status that carries a clock and a talk line that
 * carries a frequency and words. Both readers fetch a field with FieldOf and convert it with
 * NumberOf, each of which answers with nullopt instead of an error. A status without its clock is
 * unusable, while a talk line may lack either part but not both.
 */
#include "core/station_messages.h"

#include <algorithm>
#include <charconv>

#include "core/frequency_file.h"

namespace kal::core {
namespace {

constexpr std::string_view kClockField = "clock=";
constexpr std::string_view kHzField = "hz=";
constexpr std::string_view kTextField = "text=";

// The digits must fill the whole field: "12x" stops the conversion at the x, short of the end, and
// gives none. So do an empty field and a number too large for the type.
template <typename Number>
std::optional<Number> NumberOf(std::string_view digits) {
  Number value{};
  const char* end = digits.data() + digits.size();
  auto [at, error] = std::from_chars(digits.data(), end, value);
  if (error != std::errc() || at != end || digits.empty()) return std::nullopt;
  return value;
}

// The value of a field before "text=", or none.
std::optional<std::string_view> FieldOf(std::string_view text, std::string_view name) {
  // Stopping at "text=" keeps typed words from being read as fields: "text=try hz=5" yields no
  // frequency.
  while (!text.empty() && !text.starts_with(kTextField)) {
    const std::size_t blank = text.find(' ');
    std::string_view field = text.substr(0, blank);
    if (field.starts_with(name)) return field.substr(name.size());
    if (blank == std::string_view::npos) break;
    text.remove_prefix(blank + 1);
  }
  return std::nullopt;
}

}  // namespace

std::string StatusText(int64_t clockMillis) {
  return std::string(kClockField) + std::to_string(clockMillis);
}

std::optional<int64_t> StatusClock(std::string_view text) {
  auto value = FieldOf(text, kClockField);
  if (!value) return std::nullopt;
  return NumberOf<int64_t>(*value);
}

std::string TalkText(const TalkLine& line) {
  return std::string(kHzField) + std::to_string(line.hz) + " " + std::string(kTextField) +
         line.text;
}

std::optional<TalkLine> ParseTalk(std::string_view text) {
  TalkLine line;
  if (auto hz = FieldOf(text, kHzField)) {
    // A frequency that is no number or off the contest's bands makes the line no talk line.
    auto value = NumberOf<uint32_t>(*hz);
    // Zero passes ahead of the band test because it means that no frequency is given.
    if (!value || (*value != 0 && BandOfFrequency(*value) == 0)) return std::nullopt;
    line.hz = *value;
  }
  // The blank in front belongs to the search, so a field whose name merely ends in "text=" does
  // not match. In "hz=0 text=HI" the blank is at 4 and the words start at 4 + 1 + 5 = 10.
  const std::size_t at =
      text.starts_with(kTextField) ? 0 : text.find(std::string(" ").append(kTextField));
  if (at != std::string_view::npos) {
    std::string_view said = text.substr(at == 0 ? kTextField.size() : at + 1 + kTextField.size());
    // Control characters make it no talk line a station sent (a terminal's escape codes).
    if (std::any_of(said.begin(), said.end(), [](char ch) {
          // Where char is signed, bytes from 128 up would be negative and count as control
          // characters without this cast.
          const auto byte = static_cast<unsigned char>(ch);
          return byte < 32 || byte == 127;
        })) {
      return std::nullopt;
    }
    line.text = std::string(said.substr(0, std::min(said.size(), kMaxTalkText)));
  }
  // Text of blanks alone counts as no text, so with no frequency either the line is refused.
  if (line.text.find_first_not_of(' ') == std::string::npos) line.text.clear();
  if (line.text.empty() && line.hz == 0) return std::nullopt;
  return line;
}

}  // namespace kal::core
