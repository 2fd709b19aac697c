/*
 * Works out which frames of a take belong to a contact, and writes and parses the index lines that
 * record them. AudioIndexLine and ParseLine must agree on the order of the fields and the single
 * blanks between them.
 */
#include "core/contact_audio.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace kal::core {
namespace {

// Takes a number and the one blank after it off the front; on failure the text stays as it was. A
// second blank makes the next field empty, which fails.
template <typename Number>
bool TakeNumber(std::string_view& text, Number& value) {
  const size_t end = std::min(text.find(' '), text.size());
  auto [stop, ec] = std::from_chars(text.data(), text.data() + end, value);
  if (ec != std::errc() || stop != text.data() + end || end == 0) return false;
  text.remove_prefix(std::min(end + 1, text.size()));
  return true;
}

// May leave audio partly filled when it returns false, so the caller must then discard it.
bool ParseLine(std::string_view line, ContactAudio& audio) {
  if (!TakeNumber(line, audio.number) || audio.number < 1) return false;
  const size_t space = line.find(' ');
  if (space == 0 || space == std::string_view::npos) return false;
  audio.take = std::string(line.substr(0, space));
  line.remove_prefix(space + 1);
  if (!TakeNumber(line, audio.first) || !TakeNumber(line, audio.last)) return false;
  return line.empty() && audio.first >= 0 && audio.last > audio.first;
}

}  // namespace

std::string AudioIndexFileName(std::string_view logName) {
  return std::string(logName) + ".SND";
}

std::string RecordingDirectory(std::string_view logName) {
  return std::string(logName) + ".AUD";
}

std::string AudioIndexLine(const ContactAudio& audio) {
  return std::to_string(audio.number) + " " + audio.take + " " + std::to_string(audio.first) + " " +
         std::to_string(audio.last) + "\n";
}

std::map<int, ContactAudio> ParseAudioIndex(std::string_view text) {
  std::map<int, ContactAudio> contacts;
  // Only whole lines: the last one may have been cut short.
  for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    ContactAudio audio;
    // Assigning, not inserting, lets a later line replace an earlier one of the same number.
    if (ParseLine(text.substr(0, end), audio)) contacts[audio.number] = audio;
    text.remove_prefix(end + 1);
  }
  return contacts;
}

ContactAudio ContactWindow(int number, const std::string& take, int64_t enterFrame,
                           int64_t savedFrame, int secondsBefore, int rate) {
  ContactAudio audio{number, take, 0, 0};
  // At rate 1000, Enter at frame 5000 and 20 seconds before give -15000, held at 0. The 64-bit
  // product keeps long spans from overflowing int.
  audio.first = std::max<int64_t>(0, enterFrame - int64_t{secondsBefore} * rate);
  // A saved frame before Enter counts as Enter, so the window still ends after it.
  audio.last = std::max(savedFrame, enterFrame) + int64_t{kSecondsAfter} * rate;
  return audio;
}

std::string ContactFileName(int number, std::string_view call) {
  char digits[16];
  // Four digits is the least width: 12345 keeps all five.
  std::snprintf(digits, sizeof digits, "%04d-", number);
  std::string name = digits;
  for (char c : call) name += c == '/' || c == '\\' || c == '.' ? '-' : c;
  return name + ".flac";
}

}  // namespace kal::core
