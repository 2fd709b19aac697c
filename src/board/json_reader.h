#pragma once
// A strict reader of one JSON text from the wire: the whole text must be one value, strings
// valid UTF-8 (escapes decoded), nesting and sizes bounded. Nothing is trusted beyond that:
// the caller checks the fields it uses and skips the others.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kal::board {

inline constexpr int kMaxJsonDepth = 8;

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a string's decoded bytes, a number as written
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // an object's, in order, names unique
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// The value, or nothing when the text is not exactly one well-formed value.
std::optional<JsonValue> ReadJson(std::string_view text);

// An object's member by name, or null.
const JsonValue* Member(const JsonValue& object, std::string_view name);
// A number that is a whole number from 0 to `max` (no sign, fraction or exponent), or nothing.
std::optional<uint32_t> WholeNumber(const JsonValue* value, uint32_t max);

}  // namespace kal::board
