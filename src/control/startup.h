#pragma once
// Start-up: the log name, the files, the main screen, then the entry cycle.
#include <optional>
#include <string>
#include <string_view>

namespace kal {
struct App;
}

namespace kal::control {

// Whether a log name can form file names: 1-8 characters, none of the rejected ones.
bool IsValidLogName(std::string_view name);
// Runs start-up and the entry cycle; returns only by ProgramEnd, FatalError or StopRequested
// (RunToEnd in run_end.h handles each).
void RunLogger(App& app, const std::optional<std::string>& logNameArgument);

}  // namespace kal::control
