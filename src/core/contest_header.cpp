// Placeholder until this module is built.
#include "core/contest_header.h"
#include "app.h"

namespace kal::core {
std::string ParameterFileText(const ParameterValues&) { return {}; }
ParameterValues ParseParameterFile(std::string_view) { return {}; }
void EnterContestHeader(App&) {}
void ReadParameterFile(App&) {}
void WriteParameterFile(App&) {}
}  // namespace kal::core
