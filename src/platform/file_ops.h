#pragma once
// File operations in the current directory. Every failure ends the program through the
// fatal error report: a FatalError carrying the error number is thrown and main reports it.
#include <cstdint>
#include <string>
#include <string_view>

namespace kal::platform {

// Error numbers of the fatal error report.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorDiskFull = 101;
inline constexpr int kErrorInvalidNumber = 106;
inline constexpr int kErrorOutOfMemory = 203;

struct FatalError {
  int code;
  std::string place;
};

[[noreturn]] void Fail(int code, std::string_view place);
// Maps an errno value to the report's error number.
int ErrorNumberFor(int errnoValue);
// "Runtime error 002 at PLACE."
std::string FatalReportLine(const FatalError& error);

bool FileExists(const std::string& name);
// The whole file as bytes.
std::string ReadWholeFile(const std::string& name, std::string_view place);
// Writes bytes at an offset (creating the file when missing) and flushes them to disk.
void WriteAt(const std::string& name, uint64_t offset, std::string_view bytes,
             std::string_view place);
// Replaces the file whole: a temporary file in the same directory, flushed, renamed over
// the old one, and the directory flushed; a crash leaves the old or the new file.
void ReplaceFile(const std::string& name, std::string_view bytes, std::string_view place);
// Creates an empty file (when missing).
void CreateEmptyFile(const std::string& name, std::string_view place);

}  // namespace kal::platform
