/*
 * Checks the power, operators and e-mail values, turns them into three text lines and reads them
 * back. Lines from the file pass the same OperatorList and EmailAddress checks that typed text is
 * given, so an edited file brings in nothing those would refuse. A refused value comes back as an
 * empty optional, which parsing turns into an empty field.
 */
#include "core/cabrillo_settings.h"

#include <algorithm>
#include <vector>

#include "platform/files/file_ops.h"

namespace kal::core {
namespace {

constexpr std::size_t kMaxCallLength = 14;

bool IsLetter(char ch) {
  return ch >= 'A' && ch <= 'Z';
}
bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// The "@" is dropped before the length is counted, so "@" and 14 more characters still pass. Lower
// case is refused. "S51ABC/P" passes, "/S51ABC" does not.
bool IsCallSign(std::string_view word) {
  if (!word.empty() && word.front() == '@') word.remove_prefix(1);
  if (word.size() < 3 || word.size() > kMaxCallLength) return false;
  bool letter = false, digit = false;
  for (char ch : word) {
    letter = letter || IsLetter(ch);
    digit = digit || IsDigit(ch);
    if (!IsLetter(ch) && !IsDigit(ch) && ch != '/') return false;
  }
  return letter && digit && word.front() != '/' && word.back() != '/';
}

// The words are views into the text, which must outlive them. Only blanks separate: a tab stays
// part of its word.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(' ', pos)) != std::string_view::npos) {
    std::size_t end = std::min(text.find(' ', pos), text.size());
    words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

}  // namespace

bool IsPowerWord(std::string_view value) {
  return std::find(std::begin(kPowerWords), std::end(kPowerWords), value) != std::end(kPowerWords);
}

// One bad word refuses the whole list, while blank input gives an empty list.
std::optional<std::string> OperatorList(std::string_view typed) {
  std::vector<std::string_view> words = Words(typed);
  std::string list;
  for (std::string_view word : words) {
    if (!IsCallSign(word)) return std::nullopt;
    if (!list.empty()) list += ' ';
    list += word;
  }
  return list;
}

std::optional<std::string> EmailAddress(std::string_view typed) {
  std::vector<std::string_view> words = Words(typed);
  if (words.empty()) return std::string();
  if (words.size() > 1) return std::nullopt;
  std::string_view address = words.front();
  std::size_t at = address.find('@');
  if (at == 0 || at == std::string_view::npos ||
      address.find('@', at + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view domain = address.substr(at + 1);
  std::size_t dot = domain.find('.');
  // For "A@" the domain is empty and no dot is found, so back() is not reached on an empty view.
  if (dot == 0 || dot == std::string_view::npos || domain.back() == '.') return std::nullopt;
  for (char ch : address) {
    if (ch <= 0x20 || ch >= 0x7F) return std::nullopt;
  }
  return std::string(address);
}

std::string_view TransmitterCategory(std::size_t transmitters) {
  return transmitters == 2 ? "TWO" : "UNLIMITED";
}

std::string_view OperatorCategory(std::string_view operators) {
  int count = 0;
  // "S51ABC @S53M" counts one operator, "S51ABC S52X @S53M" two.
  for (std::string_view word : Words(operators)) count += word.front() == '@' ? 0 : 1;
  return count > 1 ? "MULTI-OP" : "SINGLE-OP";
}

std::string CabrilloSettingsFileName(std::string_view logName) {
  return std::string(logName) + ".CBH";
}

// An empty value still gets its line, as ParseCabrilloSettings tells the values apart by position
// alone.
std::string CabrilloSettingsText(const CabrilloSettings& settings) {
  return settings.power + "\r\n" + settings.operators + "\r\n" + settings.email + "\r\n";
}

CabrilloSettings ParseCabrilloSettings(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size() && lines.size() < 3) {
    std::size_t end = std::min(bytes.find('\n', pos), bytes.size());
    std::string line(bytes.substr(pos, end - pos));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  // A short or empty file gives fewer than three lines; the indexes below need all three.
  lines.resize(3);
  for (std::string& line : lines) {
    // An overlong line is dropped whole, not cut, and is measured before OperatorList squeezes its
    // blanks.
    if (line.size() > kMaxCabrilloValue) line.clear();
  }
  CabrilloSettings s;
  if (IsPowerWord(lines[0])) s.power = lines[0];
  s.operators = OperatorList(lines[1]).value_or("");
  s.email = EmailAddress(lines[2]).value_or("");
  return s;
}

CabrilloSettings ReadCabrilloSettings(const std::string& fileName) {
  return ParseCabrilloSettings(
      platform::ReadCompanionFile(fileName, kMaxCabrilloSettingsBytes).value_or(""));
}

}  // namespace kal::core
