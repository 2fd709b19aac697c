#pragma once
// The command-line options of rig control: --rig MODEL --rig-port DEVICE [--rig-speed BAUD]
// for a radio on a serial or USB port, --rigctld HOST[:PORT] for one shared through rigctld.
#include <optional>
#include <string>
#include <string_view>

#include "platform/radio/hamlib_radio.h"

namespace kal::control {

struct RigArguments {
  std::optional<std::string> model, port, speed, rigctld;
};

// The radio the options ask for (none without them), or what is wrong in `problem`.
std::optional<platform::RigSettings> RigSettingsFor(const RigArguments& arguments,
                                                    std::string& problem);

}  // namespace kal::control
