#pragma once
// File operations in the current directory. Every failure ends the program through the
// fatal error report: a FatalError carrying the error number is thrown and main reports it.
#include <cstddef>
#include <cstdint>
#include <optional>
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

// The files the program writes (the log, the parameter file, CALLS.DAT, the exports) are
// regular files in the current directory: a symbolic link or any other kind of file (FIFO,
// device, directory) under such a name ends the run with error 5 naming the file, and so does
// a hard link (a file with more than one name, which a write in place would change under its
// other names too). Such a name is never followed, never opened in a way that could block and
// never replaced.

// Whether a regular file is there, links followed: for files the program only reads.
bool FileExists(const std::string& name);
// Whether one of the program's own files is there: false when nothing is, true for a
// regular file, the refusal (error 5) for anything else.
bool OwnFileExists(const std::string& name, std::string_view place);
// The whole of one of the program's own files as bytes.
std::string ReadWholeFile(const std::string& name, std::string_view place);
// The whole of a file that the program only reads; it may be a symbolic link, but what it
// names must be a regular file.
std::string ReadLinkedFile(const std::string& name, std::string_view place);
// At most maxBytes from the start of a companion file the program keeps for itself (NAME.FRQ,
// NAME.CBH): nothing when it is missing, unreadable, or no plain regular file (a link, a hard
// link, a FIFO, ...). Never fails: such a file only ever adds to what the program knows.
std::optional<std::string> ReadCompanionFile(const std::string& name, std::size_t maxBytes);
// Whether a file written in place may have other names. The log's slots are written with
// Allowed: the start-up check has refused a log with a second name, and one made while the
// program runs is the operator's own (a backup with cp -al), which must not cost the contact
// being saved.
enum class OtherNames : uint8_t { Refused, Allowed };
// Writes bytes at an offset (creating the file when missing) and flushes them to disk; a
// file created here also has its directory entry flushed.
void WriteAt(const std::string& name, uint64_t offset, std::string_view bytes,
             std::string_view place, OtherNames otherNames = OtherNames::Refused);
// Replaces the file whole (a name in the current directory, or a path): a temporary file in
// the same directory (created exclusively under an unpredictable name), flushed, renamed
// over the old one, and that directory flushed; a crash leaves the old or the new file, a
// failure removes the temporary file.
void ReplaceFile(const std::string& name, std::string_view bytes, std::string_view place);
// Creates an empty file (when missing), its directory entry flushed.
void CreateEmptyFile(const std::string& name, std::string_view place);
// The current directory must take new files and renames; error 5 when it cannot.
void RequireWritableDirectory(std::string_view place);
// What kind of thing is under a name that is no regular file ("a symbolic link", "a FIFO",
// ..., "a hard link (2 names)" for a regular file with more names), or empty for a regular
// file with one name or nothing.
std::string NotAFileKind(const std::string& name);
// The refusal of a name that is no regular file (error 5, the file and its kind named).
[[noreturn]] void FailNotAFile(const std::string& name, const std::string& kind,
                               std::string_view place);

}  // namespace kal::platform
