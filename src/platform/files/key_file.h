#pragma once
// Files named on the command line that hold what lets this computer into the station's
// server: a password or NATS credentials (secret: only their owner may read or write them,
// as ssh asks of a private key) and a CA certificate (public).
#include <cstddef>
#include <string>

namespace kal::platform {

enum class KeyFileKind { Public, Secret };

// The problem a key file has, as text to follow its name ("does not exist", "can be read by
// others ..."), never quoting what it holds; empty when it is fine. A good file's bytes go to
// `bytes` (at most maxBytes of them: a longer file is a problem).
std::string ReadKeyFile(const std::string& path, KeyFileKind kind, std::size_t maxBytes,
                        std::string& bytes);

// The problem text ReadKeyFile gives for a file that is not there.
inline constexpr const char* kKeyFileMissing = "does not exist";

}  // namespace kal::platform
