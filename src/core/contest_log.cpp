// Placeholder until this module is built.
#include "core/contest_log.h"
#include "app.h"

namespace kal::core {
uint16_t LogCapacityFor(uint32_t) { return 0; }
void CreateRecordSlots(App&) {}
void LoadLog(App&) {}
void SaveRecordAtSlot(App&, int) {}
int CheckLineComplete(const App&, int) { return 0; }
void RewriteLog(App&) {}
}  // namespace kal::core
