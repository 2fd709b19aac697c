// Placeholder until this module is built.
#include "core/call_database.h"
#include "app.h"

namespace kal::core {
uint16_t DatabaseCapacityFor(uint32_t) { return 0; }
void LoadCallDatabase(App&) {}
void SaveCallDatabase(App&) {}
void ReleaseCallDatabase(App&) {}
void LookUpCall(App&, std::string_view) {}
void LearnCall(App&, std::string_view, std::string_view) {}
void SearchDatabase(App&) {}
}  // namespace kal::core
