#pragma once
// Field formatting shared by the print file, ADIF and Cabrillo writers.
#include <string>
#include <string_view>

namespace kal::output {

inline constexpr const char* kLineEnd = "\r\n";

// The text without any of the character.
std::string WithoutChar(std::string_view text, char ch);
// Characters [pos, pos + count) of a text, or as many of them as it has (never out of range).
std::string_view Piece(std::string_view text, std::size_t pos, std::size_t count);
// A number in decimal, blank-filled on the left to `width`; a wider number is written whole.
std::string Padded(unsigned long long value, int width);
// The sent serial: the contact number without blanks, zero-filled on the left to 3 digits.
std::string SerialText(std::string_view number);
// "19" when the two-digit year YY of a DDMMYY date is above 90, else "20" (also when the
// year is missing or not a number).
std::string_view Century(std::string_view ddmmyy);
// The DDMMYY date as YYYYMMDD with the century; a shortened date gives a shorter text.
std::string DateWithCentury(std::string_view ddmmyy);

}  // namespace kal::output
