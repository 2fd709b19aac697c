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
  // The bytes were written but their flush to disk failed: they may or may not be on disk.
  bool unconfirmed = false;
};

[[noreturn]] void Fail(int code, std::string_view place);
// Maps an errno value to the report's error number.
int ErrorNumberFor(int errnoValue);
// The same for a failed write or flush: an I/O error of the disk (EIO) is a write that did not
// complete (101), as a full disk is.
int WriteErrorNumberFor(int errnoValue);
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
// What tells one version of a file from the next: which file it is, its size and the times
// of its last change. Read again and compared, it says whether what was learnt from the file
// still holds.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNanos = 0;
  int64_t changedNanos = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the regular file under the name, links followed; nullopt when there is none.
std::optional<FileStamp> StampOf(const std::string& name);
// Whether one of the program's own files is there: false when nothing is, true for a
// regular file, the refusal (error 5) for anything else.
bool OwnFileExists(const std::string& name, std::string_view place);
// The whole of one of the program's own files as bytes.
std::string ReadWholeFile(const std::string& name, std::string_view place);
// The start of one of the program's own files, at most maxBytes of it; `whole` tells whether
// that was all of it. For files that only matter up to a size: a far bigger one is never held.
struct FileStart {
  std::string bytes;
  bool whole = true;
};
FileStart ReadFileStart(const std::string& name, std::size_t maxBytes, std::string_view place);
// The whole of a file that the program only reads; it may be a symbolic link, but what it
// names must be a regular file.
std::string ReadLinkedFile(const std::string& name, std::string_view place);
// At most maxBytes from the start of a companion file the program keeps for itself (NAME.FRQ,
// NAME.CBH): nothing when it is missing, unreadable, or no plain regular file (a link, a hard
// link, a FIFO, ...). Never fails: such a file only ever adds to what the program knows.
std::optional<std::string> ReadCompanionFile(const std::string& name, std::size_t maxBytes);
// Whether a file written in place may have other names. The log's slots are written with
// CopiedApart: a second name made while the program runs is the operator's own (a backup with
// cp -al or rsync --link-dest), which must neither cost the contact being saved nor take it:
// the file is first copied to one of its own under its name (MakePrivateCopy), so that the
// backup keeps what it had.
enum class OtherNames : uint8_t { Refused, CopiedApart };
// Writes bytes at an offset (creating the file when missing) and flushes them to disk; a
// file created here also has its directory entry flushed.
void WriteAt(const std::string& name, uint64_t offset, std::string_view bytes,
             std::string_view place, OtherNames otherNames = OtherNames::Refused);
// Replaces the file whole (a name in the current directory, or a path): a temporary file in
// the same directory (created exclusively under an unpredictable name), flushed, renamed
// over the old one, and that directory flushed; a crash leaves the old or the new file, a
// failure removes the temporary file.
void ReplaceFile(const std::string& name, std::string_view bytes, std::string_view place);
// An unused-looking name for a temporary file beside the named one: NAME.tmp and ten random
// letters and digits. Create it exclusively; try another on EEXIST.
std::string TemporaryFileName(const std::string& name);
// Whether one of the program's own files is a regular file with other names too (hard
// links: a backup made with cp -al shares the file).
bool HasOtherNames(const std::string& name);
// How many names the file has (0 when nothing is under the name).
unsigned long long NameCount(const std::string& name);
// Gives a regular file with other names a copy of its own under its name: the bytes copied to
// a temporary file, flushed and renamed over the name (the directory flushed), so that the
// other names keep the file as it was and later writes here reach this name only.
void MakePrivateCopy(const std::string& name, std::string_view place);
// Removes one of the program's own files when it is there; tells whether nothing is left under
// the name. Never fails: used for notes that only add to what the program knows.
bool RemoveOwnFile(const std::string& name);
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
