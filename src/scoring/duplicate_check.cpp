// Placeholder until this module is built.
#include "scoring/duplicate_check.h"
#include "app.h"

namespace kal::scoring {
std::string NormaliseCall(std::string_view call) { return std::string(call); }
bool CheckDuplicate(App&, std::string_view, std::string_view, int) { return false; }
}  // namespace kal::scoring
