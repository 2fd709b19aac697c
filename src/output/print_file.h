#pragma once
// PRINTLOG: the dialog and the paginated contest log file.
#include <cstdint>
#include <string>

#include "core/counted_string.h"
#include "platform/clock.h"

namespace kal {
struct App;
}

namespace kal::output {

struct PrintSettings {
  core::CountedString<35> rigTxRx;
  core::CountedString<35> rigAntenna;
  core::CountedString<6> maxPower;
  uint8_t linesPerPage = 0;
};

void PrintContestLog(App& app);
// The whole file body for the given date.
std::string WritePrintFile(const App& app, const platform::CalendarDate& today);

}  // namespace kal::output
