#pragma once
// What the program is asked to do before any terminal exists: the command line and the
// settings file read and checked (--help and --version answered), and with --net the station
// settled with the server. main wires the real platform around it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/command_line.h"
#include "control/station_net.h"

namespace kal::control {

inline constexpr int kUsageError = 2;

// The run the arguments ask for, or the program's end instead: its exit code and what goes
// to standard output and to standard error (each empty or whole lines).
struct ProgramRequest {
  bool run = false;
  int exitCode = 0;
  std::string out, err;
  std::optional<std::string> logName;  // as typed
  StationSettings station;
};

// The arguments after the program's name, with the settings file under $XDG_CONFIG_HOME or
// $HOME (the variables' values, null when unset); `version` as --version shows it (in the
// characters of the locale).
ProgramRequest ReadProgramRequest(const std::vector<std::string>& args, const char* xdgConfigHome,
                                  const char* home, std::string_view version);

// With --net, before the screen: the station settled with the server (PrepareStation); the
// program's end instead when the server refuses the station or a file cannot be used.
std::optional<ProgramRequest> SettleStation(platform::StationLink& link, const NetSettings& net,
                                            const std::string& logName, StationStart& start);

}  // namespace kal::control
