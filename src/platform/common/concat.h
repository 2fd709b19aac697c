#pragma once
// Joins texts into one string with a single allocation. Used where a text begins with a
// literal: GCC 12 warns falsely (-Wrestrict) about `"literal" + std::string` once it inlines
// the insert at the front that this operator does.
#include <string>
#include <string_view>

namespace kal::platform {

template <typename... Parts>
std::string Concat(const Parts&... parts) {
  const std::string_view views[] = {std::string_view(parts)...};
  std::size_t size = 0;
  for (std::string_view v : views) size += v.size();
  std::string joined;
  joined.reserve(size);
  for (std::string_view v : views) joined.append(v);
  return joined;
}

}  // namespace kal::platform
