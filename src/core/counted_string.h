#pragma once
// A text of fixed capacity stored as one length byte and `Capacity` character bytes, the
// form of every text field in memory and in the log file. Only the first length bytes count;
// a length byte larger than the capacity (a damaged file) reads as the capacity.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kal::core {

template <std::size_t Capacity>
struct CountedString {
  static_assert(Capacity <= 255);
  uint8_t length = 0;
  std::array<char, Capacity> chars{};

  static constexpr std::size_t capacity() { return Capacity; }
  std::size_t size() const { return std::min<std::size_t>(length, Capacity); }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return {chars.data(), size()}; }
  std::string str() const { return std::string(view()); }
  // Stores the text cut to the capacity; bytes behind the new length keep their old value.
  void assign(std::string_view text) {
    std::size_t n = std::min(text.size(), Capacity);
    std::copy_n(text.data(), n, chars.data());
    length = static_cast<uint8_t>(n);
  }
  void clear() { length = 0; }
  bool operator==(std::string_view text) const { return view() == text; }
};

}  // namespace kal::core
