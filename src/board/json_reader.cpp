/*
 * Parses a JSON text into a JsonValue tree by recursive descent and offers two lookups on the
 * result. ReadJson starts one Reader whose position is shared by the functions below: ReadValue
 * looks at the next character and hands over to the reader for that kind, which calls back for
 * nested values. A false from any of them ends the whole parse, so nobody restores the position.
 * Numbers are kept as text until WholeNumber converts them.
 */
#include "board/json_reader.h"

#include <charconv>

#include "board/html_text.h"

namespace kal::board {
namespace {

struct Reader {
  std::string_view text;
  std::size_t at = 0;

  void SkipBlanks() {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
      ++at;
  }
  bool Take(char ch) {
    if (at < text.size() && text[at] == ch) {
      ++at;
      return true;
    }
    return false;
  }
  // substr cuts at the end of the text, so a word that is only partly there doesn't match. What
  // follows the word isn't looked at: truex fails later, in whoever expects a comma, a bracket or
  // the end.
  bool TakeWord(std::string_view word) {
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }
};

// Puts the top bits into the lead byte and six bits into each byte after it: U+00E9 becomes C3 A9.
// Surrogates aren't checked here, ReadEscape keeps them out.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<char32_t> Hex4(Reader& r) {
  // Checked before the pointers are formed, as from_chars would otherwise be given a range past
  // the end of the text.
  if (r.at + 4 > r.text.size()) return std::nullopt;
  unsigned value = 0;
  const char* begin = r.text.data() + r.at;
  auto [end, ec] = std::from_chars(begin, begin + 4, value, 16);
  if (ec != std::errc() || end != begin + 4) return std::nullopt;
  r.at += 4;
  return static_cast<char32_t>(value);
}

// One escape after the backslash, appended as UTF-8; surrogates only in valid pairs.
bool ReadEscape(Reader& r, std::string& out) {
  if (r.at >= r.text.size()) return false;
  const char ch = r.text[r.at++];
  constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
  // kFrom and kTo are paired by index: n is at 5 in the first, and the line feed at 5 in the
  // second.
  if (const std::size_t i = kFrom.find(ch); i != std::string_view::npos) {
    out += kTo[i];
    return true;
  }
  if (ch != 'u') return false;
  std::optional<char32_t> cp = Hex4(r);
  if (!cp || (*cp >= 0xDC00 && *cp <= 0xDFFF)) return false;
  // A high surrogate needs an escaped low one right after it. D83D with DE00 gives 0x10000 +
  // 0xF400 + 0x200, which is U+1F600.
  if (*cp >= 0xD800 && *cp <= 0xDBFF) {
    if (!r.TakeWord("\\u")) return false;
    const std::optional<char32_t> low = Hex4(r);
    if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
    *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
  }
  AppendUtf8(out, *cp);
  return true;
}

// Appends to out, so the caller passes an empty string. Running out of text before the closing
// quote is a failure.
bool ReadString(Reader& r, std::string& out) {
  if (!r.Take('"')) return false;
  while (r.at < r.text.size()) {
    const char ch = r.text[r.at];
    if (ch == '"') {
      ++r.at;
      return true;
    }
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be refused
    // as control characters.
    if (static_cast<unsigned char>(ch) < 0x20) return false;
    if (ch == '\\') {
      ++r.at;
      if (!ReadEscape(r, out)) return false;
      continue;
    }
    const std::size_t n = Utf8SequenceLength(r.text, r.at);
    if (n == 0) return false;
    out.append(r.text.substr(r.at, n));
    r.at += n;
  }
  return false;
}

// Checks the form and copies the text without converting it, so no precision is lost. 0 and
// -0.5e+3 pass; 01, 1. and .5 don't.
bool ReadNumber(Reader& r, std::string& out) {
  const std::size_t start = r.at;
  const auto digits = [&] {
    const std::size_t from = r.at;
    while (r.at < r.text.size() && r.text[r.at] >= '0' && r.text[r.at] <= '9') ++r.at;
    return r.at - from;
  };
  r.Take('-');
  const bool leadingZero = r.at < r.text.size() && r.text[r.at] == '0';
  const std::size_t whole = digits();
  if (whole == 0 || (leadingZero && whole > 1)) return false;
  if (r.Take('.') && digits() == 0) return false;
  if (r.Take('e') || r.Take('E')) {
    if (!r.Take('+')) r.Take('-');
    if (digits() == 0) return false;
  }
  out = std::string(r.text.substr(start, r.at - start));
  return true;
}

bool ReadValue(Reader& r, JsonValue& value, int depth);

// Starts after the opening brace, which ReadValue has consumed. A repeated name is refused, so
// Member has one answer for each name. A comma before the closing brace fails, because ReadString
// then finds no quote.
bool ReadObject(Reader& r, JsonValue& value, int depth) {
  value.kind = JsonValue::Kind::Object;
  r.SkipBlanks();
  if (r.Take('}')) return true;
  do {
    r.SkipBlanks();
    std::string name;
    if (!ReadString(r, name) || Member(value, name) != nullptr) return false;
    r.SkipBlanks();
    if (!r.Take(':')) return false;
    JsonValue member;
    if (!ReadValue(r, member, depth + 1)) return false;
    value.members.push_back({std::move(name), std::move(member)});
    r.SkipBlanks();
  } while (r.Take(','));
  return r.Take('}');
}

bool ReadArray(Reader& r, JsonValue& value, int depth) {
  value.kind = JsonValue::Kind::Array;
  r.SkipBlanks();
  if (r.Take(']')) return true;
  do {
    JsonValue item;
    if (!ReadValue(r, item, depth + 1)) return false;
    value.items.push_back(std::move(item));
    r.SkipBlanks();
  } while (r.Take(','));
  return r.Take(']');
}

bool ReadValue(Reader& r, JsonValue& value, int depth) {
  // Bounds the recursion, so deeply nested input ends in a failure and not in an exhausted stack.
  // The outermost value has depth 0.
  if (depth > kMaxJsonDepth) return false;
  r.SkipBlanks();
  if (r.at >= r.text.size()) return false;
  const char ch = r.text[r.at];
  if (ch == '{') return ++r.at, ReadObject(r, value, depth);
  if (ch == '[') return ++r.at, ReadArray(r, value, depth);
  if (ch == '"') {
    value.kind = JsonValue::Kind::String;
    return ReadString(r, value.text);
  }
  if (r.TakeWord("true") || r.TakeWord("false")) {
    value.kind = JsonValue::Kind::Boolean;
    value.boolean = ch == 't';
    return true;
  }
  // Sets nothing, so a null stays as JsonValue was constructed; value must therefore come in
  // fresh.
  if (r.TakeWord("null")) return true;
  value.kind = JsonValue::Kind::Number;
  return ReadNumber(r, value.text);
}

}  // namespace

std::optional<JsonValue> ReadJson(std::string_view text) {
  Reader r{text};
  JsonValue value;
  if (!ReadValue(r, value, 0)) return std::nullopt;
  r.SkipBlanks();
  // Anything but blanks after the value makes the whole text invalid.
  if (r.at != text.size()) return std::nullopt;
  return value;
}

// The pointer leads into object and lasts only as long as its members stay unchanged. The null for
// a missing name can go straight to WholeNumber.
const JsonValue* Member(const JsonValue& object, std::string_view name) {
  for (const auto& [key, value] : object.members) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Accepts plain digits only: -1, 12.0 and 1e3 are valid JSON numbers but give nothing, as does a
// value above max or beyond 32 bits.
std::optional<uint32_t> WholeNumber(const JsonValue* value, uint32_t max) {
  if (value == nullptr || value->kind != JsonValue::Kind::Number) return std::nullopt;
  const std::string& t = value->text;
  uint32_t number = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
  if (ec != std::errc() || end != t.data() + t.size() || number > max) return std::nullopt;
  return number;
}

}  // namespace kal::board
