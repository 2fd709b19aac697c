#pragma once
// The program's version as it is shown.

namespace kal {

inline constexpr const char* kVersion = "3.3\xE1";  // "3.3ß" in cp437

}  // namespace kal
