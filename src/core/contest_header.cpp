/*
 * Turns the station header, a tick count and two switches into text and back, one value per line,
 * with the line's position as its only key. Writing builds the whole text in memory before the
 * file is replaced; reading takes a bounded start of the file and hands it to the parser. Missing
 * lines do not stop the parser, but a malformed number goes to platform::Fail.
 */
#include "core/contest_header.h"

#include <cctype>
#include <vector>

#include "core/text_lines.h"
#include "platform/files/file_ops.h"

namespace kal::core {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTrue = "TRUE";
constexpr std::string_view kFalse = "FALSE";
constexpr std::size_t kSwitchReadLength = 6;

bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

// Line 7: a decimal number with an optional sign, fitting a signed 32-bit value.
int32_t ParseWorkedTicks(std::string_view word) {
  std::string_view digits = word;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // Catches an empty word and a lone sign, which the digit loop would otherwise pass as 0.
  if (digits.empty()) platform::Fail(platform::kErrorInvalidNumber, "ReadParameterFile");
  int64_t value = 0;
  for (char ch : digits) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) {
      platform::Fail(platform::kErrorInvalidNumber, "ReadParameterFile");
    }
    value = value * 10 + (ch - '0');
    // Checked after each digit so that a long number cannot overflow the 64-bit sum. One above
    // INT32_MAX passes here because "-2147483648" fits once negated; the check after the sign
    // refuses "2147483648".
    if (value > int64_t{INT32_MAX} + 1) {
      platform::Fail(platform::kErrorInvalidNumber, "ReadParameterFile");
    }
  }
  if (negative) value = -value;
  if (value > INT32_MAX) platform::Fail(platform::kErrorInvalidNumber, "ReadParameterFile");
  return static_cast<int32_t>(value);
}

// Anything but exactly FALSE in the first six characters means on, so an empty or missing line
// reads as on too.
bool SwitchFromLine(std::string_view line) {
  return line.substr(0, kSwitchReadLength) != kFalse;
}

}  // namespace

std::string ParameterFileText(const ParameterValues& values) {
  const ContestHeader& h = values.header;
  std::string text;
  // This order must match the line indexes in ParseParameterFile, since no line carries a label.
  for (std::string_view line :
       {h.ownCall.view(), h.ownDistrict.view(), h.operatorName.view(), h.homeAddress.view(),
        h.portableAddress.view(), h.category.view()}) {
    text += line;
    text += kLineEnd;
  }
  text += std::to_string(values.workedTicks);
  text += kLineEnd;
  text += values.dbaseOn ? kTrue : kFalse;
  text += kLineEnd;
  text += values.chkOn ? kTrue : kFalse;
  text += kLineEnd;
  return text;
}

ParameterValues ParseParameterFile(std::string_view bytes) {
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string_view{}; };

  ParameterValues values;
  ContestHeader& h = values.header;
  h.ownCall.assign(line(0));
  h.ownDistrict.assign(line(1));
  h.operatorName.assign(line(2));
  h.homeAddress.assign(line(3));
  h.portableAddress.assign(line(4));
  h.category.assign(line(5));

  // The number is the first word after the text lines, blank lines before it skipped; the
  // rest of its line is skipped and the two switch lines follow.
  std::size_t next = 6;
  values.workedTicks = 0;
  // From "  12 abc" the word is "12". If no line holds a word, next ends at lines.size() and the
  // ticks stay 0.
  for (; next < lines.size(); ++next) {
    std::string_view text = lines[next];
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    if (start == text.size()) continue;
    std::size_t end = start;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    values.workedTicks = ParseWorkedTicks(text.substr(start, end - start));
    // The break skips the loop's own increment; without this step the number's line would be read
    // as the first switch.
    ++next;
    break;
  }
  values.dbaseOn = SwitchFromLine(line(next));
  values.chkOn = SwitchFromLine(line(next + 1));
  return values;
}

ParameterValues ReadParameterFile(const std::string& fileName) {
  const platform::FileStart start =
      platform::ReadFileStart(fileName, kMaxParameterFileBytes, "ReadParameterFile");
  ParameterValues values = ParseParameterFile(start.bytes);
  values.cutShort = !start.whole;
  return values;
}

void WriteParameterFile(const ParameterValues& values, const std::string& fileName) {
  platform::ReplaceFile(fileName, ParameterFileText(values), "WriteParameterFile");
}

}  // namespace kal::core
