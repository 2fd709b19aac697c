#include "core/call_index.h"

#include <algorithm>
#include <bit>

namespace kal::core {
namespace {

constexpr std::size_t kMaxCodedLength = 10;  // 10 characters of 6 bits fit in 64
constexpr std::size_t kMinTable = 64;

// 1-26 for A-Z, 27-36 for 0-9, 37 for "/", 0 for anything else.
uint64_t CharCode(char ch) {
  if (ch >= 'A' && ch <= 'Z') return static_cast<uint64_t>(ch - 'A' + 1);
  if (ch >= '0' && ch <= '9') return static_cast<uint64_t>(ch - '0' + 27);
  return ch == '/' ? 37 : 0;
}

// One number per call (no character codes as 0, so the length is part of the number), or 0
// when the call cannot be coded.
uint64_t CallCode(std::string_view call) {
  if (call.empty() || call.size() > kMaxCodedLength) return 0;
  uint64_t code = 0;
  for (char ch : call) {
    const uint64_t c = CharCode(ch);
    if (c == 0) return 0;
    code = code << 6 | c;
  }
  return code;
}

// The first place to try in a table of `size` places (a power of two): the top bits of a
// multiplicative hash.
std::size_t Place(uint64_t code, std::size_t size) {
  return static_cast<std::size_t>((code * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(size)));
}

}  // namespace

CallIndex::CallIndex(std::size_t expected) {
  const std::size_t size = std::bit_ceil(std::max(kMinTable, expected * 2));
  codes_.assign(size, 0);
  values_.assign(size, -1);
}

void CallIndex::Grow() {
  std::vector<uint64_t> codes = std::move(codes_);
  std::vector<int> values = std::move(values_);
  codes_.assign(codes.size() * 2, 0);
  values_.assign(codes.size() * 2, -1);
  count_ = 0;
  const std::size_t mask = codes_.size() - 1;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == 0) continue;
    std::size_t at = Place(codes[i], codes_.size());
    while (codes_[at] != 0) at = (at + 1) & mask;
    codes_[at] = codes[i];
    values_[at] = values[i];
    ++count_;
  }
}

void CallIndex::Add(std::string_view call, int value) {
  const uint64_t code = CallCode(call);
  if (code == 0) {
    others_.try_emplace(std::string(call), value);
    return;
  }
  if ((count_ + 1) * 2 > codes_.size()) Grow();
  const std::size_t mask = codes_.size() - 1;
  std::size_t at = Place(code, codes_.size());
  while (codes_[at] != 0) {
    if (codes_[at] == code) return;
    at = (at + 1) & mask;
  }
  codes_[at] = code;
  values_[at] = value;
  ++count_;
}

int CallIndex::Find(std::string_view call) const {
  const uint64_t code = CallCode(call);
  if (code == 0) {
    if (others_.empty()) return -1;
    auto it = others_.find(std::string(call));
    return it == others_.end() ? -1 : it->second;
  }
  const std::size_t mask = codes_.size() - 1;
  for (std::size_t at = Place(code, codes_.size()); codes_[at] != 0; at = (at + 1) & mask) {
    if (codes_[at] == code) return values_[at];
  }
  return -1;
}

}  // namespace kal::core
