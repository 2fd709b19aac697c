// Placeholder until this module is built.
#include "output/print_file.h"
#include "app.h"

namespace kal::output {
void PrintContestLog(App&) {}
std::string WritePrintFile(const App&, const platform::CalendarDate&) { return {}; }
}  // namespace kal::output
