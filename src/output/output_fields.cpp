/*
 * Small text helpers that let the writers cut and pad stored fields without range checks of their
 * own; DateWithCentury builds on Century, and both on Piece.
 */
#include "output/output_fields.h"

namespace kal::output {

std::string WithoutChar(std::string_view text, char ch) {
  std::string kept(text);
  std::erase(kept, ch);
  return kept;
}

std::string_view Piece(std::string_view text, std::size_t pos, std::size_t count) {
  // substr throws when pos is past the end, as with a shortened date.
  if (pos >= text.size()) return {};
  return text.substr(pos, count);
}

std::string Padded(unsigned long long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) >= width) return digits;
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

std::string SerialText(std::string_view number) {
  std::string digits = WithoutChar(number, ' ');
  // "7" gives "007", an empty number "000"; "1234" stays whole.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

std::string_view Century(std::string_view ddmmyy) {
  std::string_view year = Piece(ddmmyy, 4, 2);
  int value = 0;
  for (char ch : year) {
    if (ch < '0' || ch > '9') return "20";
    value = value * 10 + (ch - '0');
  }
  // 91 gives "19", 90 gives "20".
  return value > 90 ? "19" : "20";
}

std::string DateWithCentury(std::string_view ddmmyy) {
  std::string text(Century(ddmmyy));
  text += Piece(ddmmyy, 4, 2);
  text += Piece(ddmmyy, 2, 2);
  text += Piece(ddmmyy, 0, 2);
  return text;
}

}  // namespace kal::output
