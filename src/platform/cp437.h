#pragma once
// Code page 437: the character set of the cell model and of every file the program writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kal::platform {

// The Unicode code point shown for a cp437 byte (0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t byte);
// The cp437 byte for a code point, when cp437 has it.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);
// A plain-ASCII stand-in for a cp437 byte, for terminals without Unicode.
char Cp437ToAscii(uint8_t byte);
// cp437 bytes to UTF-8 text, and back (characters cp437 lacks are dropped).
std::string Cp437ToUtf8(std::string_view bytes);
// cp437 bytes as plain ASCII, each by its stand-in.
std::string Cp437ToAsciiText(std::string_view bytes);
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace kal::platform
