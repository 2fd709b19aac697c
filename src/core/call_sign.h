#pragma once
// What a call sign can look like, and the calls one character away from one.
#include <string>
#include <string_view>
#include <utility>

namespace kal::core {

// Whether the text can be a call sign: letters, digits and "/" only, and one of its parts
// between the "/" a prefix (one to three letters, a digit and one or two letters, or a letter
// and a digit and perhaps a letter), then digits, then a letter (S51ABC, 9A1A, 3DA0RU,
// S51ABC/P, OE/S51ABC). "SABCD" (no digit) and "S59" (no letter after the digit) are not.
bool CouldBeCallSign(std::string_view call);

// The station a call stands for, as the duplicate check compares calls: the first 14
// characters, a suffix such as /P or /M left off, a short prefix such as CD/ closed up.
std::string StationOfCall(std::string_view call);

// Calls the visitor with every text one character away from the call (one character changed,
// added or left out, from the letters, the digits and "/"), each text once.
template <typename Visit>
void ForEachOneCharacterVariant(std::string_view call, Visit&& visit);

inline constexpr std::string_view kCallCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/";

template <typename Visit>
void ForEachOneCharacterVariant(std::string_view call, Visit&& visit) {
  std::string text(call);
  // Changed: every position, every other character.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char was = text[i];
    for (char ch : kCallCharacters) {
      if (ch == was) continue;
      text[i] = ch;
      visit(std::as_const(text));
    }
    text[i] = was;
  }
  // Left out: of a run of equal characters only the first, so that each text comes once.
  for (std::size_t i = 0; i < call.size(); ++i) {
    if (i > 0 && call[i] == call[i - 1]) continue;
    text.erase(i, 1);
    visit(std::as_const(text));
    text.insert(i, 1, call[i]);
  }
  // Added: before position i, unless the same character stands just before it (inserting it
  // there gives the same text as inserting it one place later).
  for (std::size_t i = 0; i <= call.size(); ++i) {
    for (char ch : kCallCharacters) {
      if (i > 0 && call[i - 1] == ch) continue;
      text.insert(i, 1, ch);
      visit(std::as_const(text));
      text.erase(i, 1);
    }
  }
}

}  // namespace kal::core
