#pragma once
// Files in a named directory, for the sponsor's programs, which read a directory of logs and
// write their results into another: what a directory holds, a file read up to a limit, a
// directory made. Failures are returned as texts naming the file, never thrown.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kal::platform {

struct DirectoryEntry {
  std::string name;
  std::string kind;  // empty for a regular file (links followed), else what it is
};

struct DirectoryListing {
  std::vector<DirectoryEntry> entries;  // by name, without "." and ".."
  std::string error;                    // why the directory could not be read
};

DirectoryListing ListDirectory(const std::string& directory);

struct FileReading {
  std::string bytes;
  uint64_t size = 0;  // the file's size
  std::string error;  // why it could not be read, or that it is larger than the limit
};

// The whole file when it is a regular file of at most maxBytes; a larger one is not read.
FileReading ReadFileUpTo(const std::string& path, uint64_t maxBytes);

// Makes the directory unless it is there; the error when it cannot be or is no directory.
std::optional<std::string> MakeDirectory(const std::string& directory);

// DIRECTORY/NAME, or NAME alone for the current directory.
std::string PathIn(const std::string& directory, const std::string& name);

}  // namespace kal::platform
