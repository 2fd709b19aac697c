#pragma once
// The program's version, as the screens, the printed log and the exports show it.

namespace kal {

inline constexpr const char* kVersion = "3.3\xE1";  // "3.3ß" in cp437

}  // namespace kal
