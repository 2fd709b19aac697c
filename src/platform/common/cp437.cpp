#include "platform/common/cp437.h"

#include <array>

namespace kal::platform {
namespace {

// Indexed by the byte itself, 0x00 to 0x1F: these bytes stand for visible glyphs here, not for
// control functions.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by the byte less 0x80. The order is the code page itself, so an entry out of place would
// change both directions of the conversion.
constexpr std::array<char16_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// ASCII stand-ins for bytes 128-255: letters lose their accents, lines become - = | +,
// blocks become #.
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsmtFTOd8pen=+><||/=o..Vn2# ";

struct LineGlyphBytes {
  LineGlyph glyph;
  std::string_view bytes;
};

// Each byte stands in one row only; were it repeated, the later row would win when the table is
// filled.
constexpr LineGlyphBytes kLineGlyphBytes[] = {
    {LineGlyph::VerticalLine, "\xB3\xBA"},
    {LineGlyph::HorizontalLine, "\xC4\xCD"},
    {LineGlyph::UpperLeftCorner, "\xDA\xC9\xD5\xD6"},
    {LineGlyph::UpperRightCorner, "\xBF\xBB\xB7\xB8"},
    {LineGlyph::LowerLeftCorner, "\xC0\xC8\xD3\xD4"},
    {LineGlyph::LowerRightCorner, "\xD9\xBC\xBD\xBE"},
    {LineGlyph::LeftTee, "\xC3\xCC\xC6\xC7"},
    {LineGlyph::RightTee, "\xB4\xB9\xB5\xB6"},
    {LineGlyph::TopTee, "\xC2\xCB\xD1\xD2"},
    {LineGlyph::BottomTee, "\xC1\xCA\xCF\xD0"},
    {LineGlyph::Cross, "\xC5\xCE\xD7\xD8"},
    {LineGlyph::Shade, "\xB0\xB1\xB2"},
    {LineGlyph::Block, "\xDB"},
    {LineGlyph::Degree, "\xF8"},
    {LineGlyph::PlusMinus, "\xF1"},
    {LineGlyph::Bullet, "\xF9\xFA"},
    {LineGlyph::UpArrow, "\x18\x1E"},
    {LineGlyph::DownArrow, "\x19\x1F"},
    {LineGlyph::RightArrow, "\x1A\x10"},
    {LineGlyph::LeftArrow, "\x1B\x11"},
};

// Turns the rows into a table indexed by byte. Entries start as LineGlyph::None, whose value is 0,
// so bytes not listed keep that answer.
constexpr std::array<LineGlyph, 256> MakeLineGlyphTable() {
  std::array<LineGlyph, 256> table{};
  for (const LineGlyphBytes& entry : kLineGlyphBytes) {
    // The cast matters where char is signed: "\xB3" would otherwise be a negative index.
    for (char byte : entry.bytes) table[static_cast<uint8_t>(byte)] = entry.glyph;
  }
  return table;
}

constexpr std::array<LineGlyph, 256> kLineGlyphs = MakeLineGlyphTable();

// The base letters of U+00C0 to U+017F (Latin-1 letters and Latin Extended-A); '.' where the
// code point is no letter or is spelt with two letters (kTwoLetterSpellings).
constexpr char32_t kFirstLatinLetter = 0xC0;
// One character for each code point, 192 in all, so a missing or extra one shifts every letter
// after it. U+010C lies 76 places past U+00C0 and finds "C".
constexpr std::string_view kLatinBaseLetters =
    "AAAAAA.CEEEEIIIIDNOOOOO.OUUUUY.."
    "aaaaaa.ceeeeiiiidnooooo.ouuuuy.y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIiIi..JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOo..RrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

struct Spelling {
  char32_t codePoint;
  std::string_view text;
};
// Searched before the base letters. It covers the ligatures and two-letter spellings marked '.'
// there, and the four Romanian letters that lie beyond that table's end.
constexpr Spelling kTwoLetterSpellings[] = {{0x00C6, "AE"},
                                            {0x00DE, "TH"},
                                            {0x00DF, "ss"},
                                            {0x00E6, "ae"},
                                            {0x00FE, "th"},
                                            {0x0132, "IJ"},
                                            {0x0133, "ij"},
                                            {0x0152, "OE"},
                                            {0x0153, "oe"},
                                            // Romanian S and T with comma below (Latin Extended-B)
                                            {0x0218, "S"},
                                            {0x0219, "s"},
                                            {0x021A, "T"},
                                            {0x021B, "t"}};

// cp437's small letters that have a cp437 capital: ç ü é ä å æ ö ñ.
struct CasePair {
  uint8_t small, capital;
};
constexpr CasePair kCasePairs[] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                   {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};

// Writes one to three bytes, enough for code points up to U+FFFF; the glyph tables hold 16-bit
// values. U+00E9 gives C3 A9, and U+2502 gives E2 94 82.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) {
  if (byte < 0x20) return kControlGlyphs[byte];
  // Tested before the ASCII range below, which would otherwise return the delete character instead
  // of the glyph cp437 shows.
  if (byte == 0x7F) return 0x2302;
  if (byte < 0x80) return byte;
  return kHighGlyphs[byte - 0x80];
}

// Printable ASCII maps to itself, then the two glyph tables are searched in turn. A real control
// character such as U+000A is in neither table and gives no byte.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
  for (int b = 0x80; b < 0x100; ++b) {
    if (kHighGlyphs[b - 0x80] == codePoint) return static_cast<uint8_t>(b);
  }
  // Starts at 1 because entry 0 is a blank, which has already returned as 0x20; byte 0 is never a
  // result.
  for (int b = 1; b < 0x20; ++b) {
    if (kControlGlyphs[b] == codePoint) return static_cast<uint8_t>(b);
  }
  if (codePoint == 0x2302) return 0x7F;
  return std::nullopt;
}

// Gives exactly one character for each byte, so text keeps its column positions. The arrows are
// picked out first; the other bytes below 0x20, and 0x7F, become blanks.
char Cp437ToAscii(uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return static_cast<char>(byte);
  if (byte == 0x18 || byte == 0x1E) return '^';
  if (byte == 0x19 || byte == 0x1F) return 'v';
  if (byte == 0x10 || byte == 0x1A) return '>';
  if (byte == 0x11 || byte == 0x1B) return '<';
  if (byte < 0x80) return ' ';
  return kHighAscii[byte - 0x80];
}

LineGlyph Cp437LineGlyph(uint8_t byte) {
  return kLineGlyphs[byte];
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // Two bytes per character is an estimate: line-drawing glyphs take three in UTF-8, and the
  // string then grows by itself.
  out.reserve(bytes.size() * 2);
  for (char c : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string Cp437ToAsciiText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) out += Cp437ToAscii(static_cast<uint8_t>(c));
  return out;
}

// The view returned points into constant tables, so it stays valid for the whole run.
std::string_view PlainLatinSpelling(char32_t codePoint) {
  for (const Spelling& s : kTwoLetterSpellings) {
    if (s.codePoint == codePoint) return s.text;
  }
  if (codePoint < kFirstLatinLetter || codePoint >= kFirstLatinLetter + kLatinBaseLetters.size()) {
    return {};
  }
  std::string_view letter = kLatinBaseLetters.substr(codePoint - kFirstLatinLetter, 1);
  return letter == "." ? std::string_view{} : letter;
}

// The tests run from the closest form to the loosest: a-z, then a capital within cp437, then a
// plain spelling. Byte 0x81 (ü) gives 0x9A, 0x85 (à) gives "A", and 0xE1 (ß) gives "SS". The
// result can thus be two bytes, which a caller with a limited field must allow for.
std::string Cp437UpperCase(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return std::string(1, static_cast<char>(byte - 'a' + 'A'));
  for (const CasePair& pair : kCasePairs) {
    if (pair.small == byte) return std::string(1, static_cast<char>(pair.capital));
  }
  std::string plain(byte >= 0x80 ? PlainLatinSpelling(Cp437ToUnicode(byte)) : "");
  // No spelling, as for a line glyph, or one that is already a capital, as for Ü, leaves the byte
  // as it was. The first character is enough to test, since no spelling mixes small letters and
  // capitals.
  if (plain.empty() || plain[0] < 'a' || plain[0] > 'z')
    return std::string(1, static_cast<char>(byte));
  for (char& ch : plain) ch = static_cast<char>(ch - 'a' + 'A');
  return plain;
}

// Unlike Cp437ToAsciiText, the length may change: ß adds two characters, while line glyphs, Greek
// letters and control bytes add none.
std::string Cp437ToPlainAscii(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    auto byte = static_cast<uint8_t>(ch);
    if (byte >= 0x20 && byte < 0x7F) {
      out += ch;
    } else if (byte >= 0x80) {
      out += PlainLatinSpelling(Cp437ToUnicode(byte));
    }
  }
  return out;
}

}  // namespace kal::platform
