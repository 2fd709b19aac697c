/*
 * Turns the arguments and the settings file into either a run to start or an end with its exit
 * code and texts. Checks stop at the first problem, and `run` is set only once they have all
 * passed. With a station link, SettleStation then asks the server and gives back an end only when
 * the run must not start.
 */
#include "control/program_start.h"

#include "console/console.h"
#include "control/startup.h"
#include "platform/common/concat.h"
#include "platform/files/file_ops.h"

namespace kal::control {
namespace {

// The program's end with a text for standard output (--help, --version).
ProgramRequest Answer(std::string text) {
  ProgramRequest request;
  request.out = std::move(text);
  return request;
}

// A usage error: one line naming the problem and the pointer to --help, as GNU programs do.
ProgramRequest Refuse(std::string_view problem) {
  ProgramRequest request;
  request.exitCode = kUsageError;
  request.err = platform::Concat("kalderon: ", problem, "\nTry 'kalderon --help'.\n");
  return request;
}

// A settings file that cannot be used: the file and line are named, no pointer to --help.
ProgramRequest RefuseFile(std::string_view problem) {
  ProgramRequest request;
  request.exitCode = kUsageError;
  request.err = platform::Concat("kalderon: ", problem, "\n");
  return request;
}

}  // namespace

ProgramRequest ReadProgramRequest(const std::vector<std::string>& args, const char* xdgConfigHome,
                                  const char* home, std::string_view version) {
  CommandLine commandLine;
  std::string problem;
  if (!ParseCommandLine(args, commandLine, problem)) return Refuse(problem);
  // Answered before the settings file is read, so a broken file cannot keep the user from --help
  // or --version.
  if (commandLine.action == CommandAction::Help) return Answer(SynopsisText() + UsageText());
  if (commandLine.action == CommandAction::Version) return Answer(VersionText(version));
  const std::optional<std::string>& logName = commandLine.logName;
  if (logName && !IsValidLogName(console::UpperCase(*logName))) {
    return Refuse(platform::Concat("'", *logName,
                                   "' cannot be a log name: 1 to 8 characters that can form the "
                                   "file names NAME.LOG and NAME.PAR"));
  }
  const std::string settingsPath = SettingsFilePath(xdgConfigHome, home);
  OptionValues fileValues;
  if (!ReadSettingsFile(settingsPath, fileValues, problem)) return RefuseFile(problem);
  ProgramRequest request;
  if (!ResolveSettings(commandLine.values, fileValues, settingsPath, request.station, problem)) {
    // A problem that opens with the settings path and a colon, such as PATH:3: and a text, is
    // reported as the file's; others get the pointer to --help.
    return problem.starts_with(settingsPath + ":") ? RefuseFile(problem) : Refuse(problem);
  }
  // Has to follow ResolveSettings, which fills request.station.
  if (request.station.net && !logName) {
    return Refuse("--net needs the log name on the command line");
  }
  request.run = true;
  request.logName = logName;
  return request;
}

std::optional<ProgramRequest> SettleStation(platform::StationLink& link, const NetSettings& net,
                                            const std::string& logName, StationStart& start) {
  ProgramRequest end;
  try {
    // The link gets at most 8 characters in upper case: fieldday24 becomes FIELDDAY. A FatalError
    // becomes an end with the error's own exit code.
    start = PrepareStation(link, net, console::UpperCase(logName.substr(0, 8)));
  } catch (const platform::FatalError& error) {
    end.exitCode = error.code;
    end.err = platform::FatalReportLine(error) + "\n";
    return end;
  }
  // An empty refusal is the go-ahead, and the caller carries on with `start`.
  if (start.refusal.empty()) return std::nullopt;
  end.exitCode = kUsageError;
  end.err = platform::Concat("kalderon: ", start.refusal, "\n");
  return end;
}

}  // namespace kal::control
