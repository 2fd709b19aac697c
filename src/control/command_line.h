#pragma once
// The command line and the station's settings file: one table of options (each also a key of
// the settings file), the GNU rules for reading them (--name=value, unique prefixes, "--"),
// and the usage and version texts. Adding an option is one entry in the table.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/contest_recording.h"
#include "control/net_options.h"
#include "core/voice_keyer.h"
#include "platform/radio/hamlib_radio.h"
#include "platform/sound/audio.h"

namespace kal::control {

// What the options and the settings file set for the run.
struct StationSettings {
  std::optional<platform::RigSettings> rig;
  platform::AudioDevices devices;
  int cqRepeat = 0;
  int pttDelayMs = core::kDefaultPttDelayMs;
  bool enterSends = false;                        // --enter-sends-message on
  RecordingOptions recording = {};                // --record-audio and its settings
  std::optional<NetSettings> net = std::nullopt;  // none: the station logs alone
  // None: no score is published.
  std::optional<ResultsSettings> results = std::nullopt;
};

// A value as typed, with the line of the settings file it stands on (0: the command line).
struct OptionValue {
  std::string text;
  int line = 0;
};
// The values given, by option name (without "--").
using OptionValues = std::map<std::string, OptionValue, std::less<>>;

enum class CommandAction { Run, Help, Version };

struct CommandLine {
  CommandAction action = CommandAction::Run;
  std::optional<std::string> logName;  // as typed
  OptionValues values;
};

// Reads the arguments after the program's name; false with what is wrong in `problem`.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& parsed,
                      std::string& problem);

// The settings file: "key = value" lines, blank lines and "#" comments; a key is an option's
// name. False with "FILE:LINE: what is wrong" in `problem`.
bool ParseSettingsFile(std::string_view text, std::string_view fileName, OptionValues& values,
                       std::string& problem);

// The settings file at `path` when one is there (none, or a dangling link: no values); false
// with what is wrong when it is no regular file, cannot be read or has a bad line.
bool ReadSettingsFile(const std::string& path, OptionValues& values, std::string& problem);

// The settings from the command line's values and the file's (the command line wins; a radio
// named on the command line replaces the file's radio of the other kind). False with what is
// wrong in `problem`, naming the option or the file and line.
bool ResolveSettings(const OptionValues& commandLine, const OptionValues& file,
                     std::string_view fileName, StationSettings& settings, std::string& problem);

// $XDG_CONFIG_HOME/kalderon/kalderon.conf, ~/.config when it is unset or empty; empty when
// neither variable is set.
std::string SettingsFilePath(const char* xdgConfigHome, const char* home);

// The synopsis lines ("Usage: ...") and the whole --help text after them.
std::string SynopsisText();
std::string UsageText();
// The --version text: the version, the copyright and the licence.
std::string VersionText(std::string_view version);

}  // namespace kal::control
