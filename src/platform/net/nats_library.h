#pragma once
// nats.c, loaded at run time the first time the station link or the results link needs it.
#include <string>

namespace kal::platform {

// Loads the library once; empty when it is there, else why not ("CANNOT LOAD ...").
const std::string& LoadNats();

}  // namespace kal::platform
