// Placeholder until this module is built.
#include "scoring/score_tally.h"
#include "app.h"

namespace kal::scoring {
uint16_t TotalQsos(const ScoreTally&) { return 0; }
uint16_t TotalPoints(const ScoreTally&) { return 0; }
uint16_t TotalMultipliers(const ScoreTally&) { return 0; }
uint32_t Score(const ScoreTally&) { return 0; }
bool CheckMultiplier(App&, int) { return false; }
void Rescore(App&, int) {}
}  // namespace kal::scoring
