#include "core/call_sign.h"

#include <algorithm>

namespace kal::core {
namespace {

bool IsLetter(char ch) {
  return ch >= 'A' && ch <= 'Z';
}
bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

std::size_t Letters(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && IsLetter(text[end])) ++end;
  return end - pos;
}

// After the prefix that ends before `pos`: digits, then a letter, then letters and digits.
bool NumberAndSuffixFrom(std::string_view part, std::size_t pos) {
  std::size_t digits = pos;
  while (digits < part.size() && IsDigit(part[digits])) ++digits;
  if (digits == pos || digits >= part.size() || !IsLetter(part[digits])) return false;
  for (std::size_t i = digits; i < part.size(); ++i) {
    if (!IsLetter(part[i]) && !IsDigit(part[i])) return false;
  }
  return true;
}

bool IsCallPart(std::string_view part) {
  // Letters only: one to three of them.
  const std::size_t lead = Letters(part, 0);
  for (std::size_t n = 1; n <= 3 && n <= lead; ++n) {
    if (NumberAndSuffixFrom(part, n)) return true;
  }
  if (part.size() >= 2 && IsDigit(part[0])) {
    // A digit and one or two letters (9A, 3DA).
    const std::size_t after = Letters(part, 1);
    for (std::size_t n = 1; n <= 2 && n <= after; ++n) {
      if (NumberAndSuffixFrom(part, 1 + n)) return true;
    }
  }
  if (part.size() >= 2 && IsLetter(part[0]) && IsDigit(part[1])) {
    // A letter and a digit, perhaps a letter (T9, E7X): the number follows.
    if (NumberAndSuffixFrom(part, 2)) return true;
    if (part.size() >= 3 && IsLetter(part[2]) && NumberAndSuffixFrom(part, 3)) return true;
  }
  return false;
}

constexpr std::size_t kMaxCallLength = 14;

}  // namespace

std::string StationOfCall(std::string_view call) {
  std::string s(call.substr(0, std::min(call.size(), kMaxCallLength)));
  // Counting down keeps the positions still to be visited unchanged by each removal.
  for (std::size_t p = s.size(); p >= 1; --p) {
    if (s[p - 1] != '/') continue;
    if (p >= 5) {
      s.erase(p - 1);  // a suffix such as /P or /M
    } else if (p >= 2) {
      s.erase(p - 1, 1);  // a prefix such as CD/: the two parts close up
    }
  }
  return s;
}

bool CouldBeCallSign(std::string_view call) {
  bool callPart = false;
  std::size_t pos = 0;
  for (;;) {
    std::size_t end = call.find('/', pos);
    std::string_view part = call.substr(pos, end == std::string_view::npos ? end : end - pos);
    if (part.empty()) return false;
    for (char ch : part) {
      if (!IsLetter(ch) && !IsDigit(ch)) return false;
    }
    callPart = callPart || IsCallPart(part);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return callPart;
}

}  // namespace kal::core
