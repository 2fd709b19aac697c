#pragma once
// Calls with a number each, made for the many lookups of CHECKLOG (every call one character
// away from each logged call): a call of up to 10 letters, digits and "/" is held as one
// number in an open table, so that a lookup is a few arithmetic steps; any other call in a map.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kal::core {

class CallIndex {
 public:
  // Room for about `expected` calls before the table grows.
  explicit CallIndex(std::size_t expected = 0);
  // Adds the call with its number; a call already held keeps its first number.
  void Add(std::string_view call, int value);
  // The number of the call, or -1 when it is not held.
  int Find(std::string_view call) const;
  bool Holds(std::string_view call) const { return Find(call) >= 0; }
  std::size_t size() const { return count_ + others_.size(); }

 private:
  void Grow();
  std::vector<uint64_t> codes_;  // 0: an empty place
  std::vector<int> values_;
  std::size_t count_ = 0;
  std::unordered_map<std::string, int> others_;
};

}  // namespace kal::core
