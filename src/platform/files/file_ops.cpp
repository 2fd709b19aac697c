#include "platform/files/file_ops.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

namespace kal::platform {
namespace {

// New files: read-write for the user and the group as the umask allows, never writable by
// others whatever the umask.
constexpr mode_t kCreateMode = 0664;

// Closes a descriptor on every way out of a scope unless it was closed (and checked) already.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  // Closes now; a failed close is a failed file operation.
  void Close(std::string_view place) {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(ErrorNumberFor(errno), place);
  }

 private:
  int fd_;
};

[[noreturn]] void FailWithErrno(std::string_view place) {
  Fail(ErrorNumberFor(errno), place);
}

std::string KindOf(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// What is wrong with an own file's status for writing it: its kind when it is no regular
// file, or its other names when it is a hard link (a write in place would change the file
// under those names too, wherever they are); empty when it is a plain regular file.
std::string OwnFileProblem(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return KindOf(info.st_mode);
  if (info.st_nlink > 1) {
    return "a hard link (" + std::to_string(static_cast<unsigned long long>(info.st_nlink)) +
           " names)";
  }
  return {};
}

int OpenOrFail(const std::string& name, int flags, std::string_view place) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC, kCreateMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) FailWithErrno(place);
  return fd;
}

// The refusal of what is under the name now, when it is no regular file (or, with oneName,
// a regular file with other names too).
void RefuseIfNotAFile(const std::string& name, std::string_view place, bool oneName = true) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return;
  std::string kind = oneName ? OwnFileProblem(info) : KindOf(info.st_mode);
  if (!kind.empty()) FailNotAFile(name, kind, place);
}

// After an open: the descriptor must be a regular file (with this one name, for an own
// file); blocking is put back for it.
void RequireRegularDescriptor(FileHandle& file, const std::string& name, std::string_view place,
                              bool ownFile = true) {
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) FailWithErrno(place);
  std::string problem = ownFile ? OwnFileProblem(info) : KindOf(info.st_mode);
  if (!problem.empty()) FailNotAFile(name, problem, place);
  int flags = ::fcntl(file.fd(), F_GETFL);
  if (flags < 0 || ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) FailWithErrno(place);
}

// Opens one of the program's own files: never through a link, never waiting on a FIFO or a
// device, and only when it is a regular file. Without O_CREAT a missing file fails (errno).
int OpenOwnFile(const std::string& name, int flags, std::string_view place, bool oneName = true) {
  RefuseIfNotAFile(name, place, oneName);
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kCreateMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int saved = errno;
    if (saved == ELOOP) FailNotAFile(name, "a symbolic link", place);
    RefuseIfNotAFile(name, place, oneName);  // it changed since the look (ENXIO, EISDIR)
    errno = saved;
    FailWithErrno(place);
  }
  return fd;
}

// Opens an own file for writing, creating it exclusively when missing; tells which it did.
int OpenOrCreateOwnFile(const std::string& name, int flags, std::string_view place, bool& created,
                        bool oneName = true) {
  for (;;) {
    RefuseIfNotAFile(name, place, oneName);
    int fd = ::open(name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      created = false;
      return fd;
    }
    if (errno == EINTR) continue;
    if (errno != ENOENT) return OpenOwnFile(name, flags, place, oneName);  // reports why
    // O_EXCL never follows a link and fails on anything already there.
    fd = ::open(name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCreateMode);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    if (errno != EEXIST && errno != EINTR) FailWithErrno(place);
  }
}

void SyncDirectory(std::string_view place, const std::string& name = ".") {
  FileHandle directory(OpenOrFail(name, O_RDONLY | O_DIRECTORY, place));
  if (::fsync(directory.fd()) != 0) FailWithErrno(place);
  directory.Close(place);
}

// Letters and digits for temporary names: 62^10 names, drawn from the kernel's generator.
std::string RandomSuffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[10];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      // No getrandom (an old kernel): the library's source of randomness instead.
      std::random_device device;
      for (; got < sizeof bytes; ++got) bytes[got] = static_cast<unsigned char>(device());
    }
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kAlphabet[b % (sizeof kAlphabet - 1)];
  return suffix;
}

// A temporary file next to the one it will replace, created exclusively (it must not exist,
// a link is never followed) and removed again unless it was renamed into place.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& name, std::string_view place) {
    for (int attempt = 0; fd_ < 0; ++attempt) {
      path_ = TemporaryFileName(name);
      fd_ =
          ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCreateMode);
      if (fd_ < 0 && ((errno != EEXIST && errno != EINTR) || attempt > 100)) FailWithErrno(place);
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  void Close(std::string_view place) {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) FailWithErrno(place);
  }
  void RenameTo(const std::string& name, std::string_view place) {
    if (::rename(path_.c_str(), name.c_str()) != 0) FailWithErrno(place);
    renamed_ = true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Writes every byte at the offset; a write that stops short (no space) is error 101.
void WriteAllAt(int fd, uint64_t offset, std::string_view bytes, std::string_view place) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(WriteErrorNumberFor(errno), place);
    }
    if (n == 0) Fail(kErrorDiskFull, place);
    done += static_cast<size_t>(n);
  }
}

void SyncOrFail(int fd, std::string_view place) {
  if (::fsync(fd) != 0) Fail(WriteErrorNumberFor(errno), place);
}

// After the bytes were written: a failed flush leaves them in the file, unconfirmed.
void SyncWrittenOrFail(int fd, std::string_view place) {
  if (::fsync(fd) != 0) {
    throw FatalError{WriteErrorNumberFor(errno), std::string(place), true};
  }
}

}  // namespace

std::string TemporaryFileName(const std::string& name) {
  return name + ".tmp" + RandomSuffix();
}

void Fail(int code, std::string_view place) {
  throw FatalError{code, std::string(place)};
}

int ErrorNumberFor(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    default:
      return kErrorAccessDenied;
  }
}

int WriteErrorNumberFor(int errnoValue) {
  return errnoValue == EIO ? kErrorDiskFull : ErrorNumberFor(errnoValue);
}

bool RemoveOwnFile(const std::string& name) {
  return ::unlink(name.c_str()) == 0 || errno == ENOENT;
}

std::string FatalReportLine(const FatalError& error) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", error.code);
  return "Runtime error " + std::string(number) + " at " + error.place + ".";
}

bool FileExists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<FileStamp> StampOf(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  auto nanos = [](const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
  return FileStamp{info.st_dev, info.st_ino, info.st_size, nanos(info.st_mtim),
                   nanos(info.st_ctim)};
}

std::string NotAFileKind(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return {};
  return OwnFileProblem(info);
}

void FailNotAFile(const std::string& name, const std::string& kind, std::string_view place) {
  Fail(kErrorAccessDenied, std::string(place) + ": " + name + " is " + kind);
}

bool OwnFileExists(const std::string& name, std::string_view place) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) {
    if (errno == ENOENT) return false;
    FailWithErrno(place);
  }
  std::string problem = OwnFileProblem(info);
  if (!problem.empty()) FailNotAFile(name, problem, place);
  return true;
}

namespace {

std::string ReadAll(FileHandle& file, std::string_view place) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWithErrno(place);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  file.Close(place);
  return bytes;
}

}  // namespace

std::string ReadWholeFile(const std::string& name, std::string_view place) {
  FileHandle file(OpenOwnFile(name, O_RDONLY, place));
  RequireRegularDescriptor(file, name, place);
  return ReadAll(file, place);
}

FileStart ReadFileStart(const std::string& name, std::size_t maxBytes, std::string_view place) {
  FileHandle file(OpenOwnFile(name, O_RDONLY, place));
  RequireRegularDescriptor(file, name, place);
  FileStart start;
  char buffer[65536];
  // One byte more than wanted tells whether the file goes on.
  while (start.bytes.size() <= maxBytes) {
    const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - start.bytes.size());
    ssize_t n = ::read(file.fd(), buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailWithErrno(place);
    if (n == 0) break;
    start.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  file.Close(place);
  start.whole = start.bytes.size() <= maxBytes;
  if (!start.whole) start.bytes.resize(maxBytes);
  return start;
}

std::string ReadLinkedFile(const std::string& name, std::string_view place) {
  FileHandle file(OpenOrFail(name, O_RDONLY | O_NONBLOCK | O_NOCTTY, place));
  RequireRegularDescriptor(file, name, place, false);
  return ReadAll(file, place);
}

std::optional<std::string> ReadCompanionFile(const std::string& name, std::size_t maxBytes) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  FileHandle file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !OwnFileProblem(info).empty()) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < maxBytes) {
    const std::size_t want = std::min(sizeof buffer, maxBytes - bytes.size());
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

bool HasOtherNames(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1;
}

unsigned long long NameCount(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0 ? static_cast<unsigned long long>(info.st_nlink) : 0;
}

void MakePrivateCopy(const std::string& name, std::string_view place) {
  FileHandle source(OpenOwnFile(name, O_RDONLY, place, false));
  RequireRegularDescriptor(source, name, place, false);
  TemporaryFile temporary(name, place);
  char buffer[65536];
  uint64_t copied = 0;
  for (;;) {
    ssize_t n = ::read(source.fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailWithErrno(place);
    if (n == 0) break;
    WriteAllAt(temporary.fd(), copied, std::string_view(buffer, static_cast<size_t>(n)), place);
    copied += static_cast<uint64_t>(n);
  }
  source.Close(place);
  SyncOrFail(temporary.fd(), place);
  temporary.Close(place);
  temporary.RenameTo(name, place);
  SyncDirectory(place);
}

void WriteAt(const std::string& name, uint64_t offset, std::string_view bytes,
             std::string_view place, OtherNames otherNames) {
  bool created = false;
  const bool oneName = otherNames == OtherNames::Refused;
  if (!oneName && HasOtherNames(name)) MakePrivateCopy(name, place);
  FileHandle file(OpenOrCreateOwnFile(name, O_RDWR, place, created, oneName));
  RequireRegularDescriptor(file, name, place, oneName);
  struct stat before {};
  bool sized = ::fstat(file.fd(), &before) == 0;
  try {
    WriteAllAt(file.fd(), offset, bytes, place);
  } catch (const FatalError&) {
    // A write that stopped short (disk full) must not leave part of a record behind: the
    // file goes back to its old length, so it still holds whole records only.
    if (sized && offset + bytes.size() > static_cast<uint64_t>(before.st_size)) {
      if (::ftruncate(file.fd(), before.st_size) == 0) ::fsync(file.fd());
    }
    throw;
  }
  SyncWrittenOrFail(file.fd(), place);
  file.Close(place);
  // A new file is only safe on disk once the directory holding its name is.
  if (created) SyncDirectory(place);
}

void ReplaceFile(const std::string& name, std::string_view bytes, std::string_view place) {
  // The rename would put the new file in place of a link or a FIFO without a word. A
  // regular file with other names is fine: the rename gives this name the new file and
  // leaves the others as they were, so nothing is written through them.
  RefuseIfNotAFile(name, place, false);
  TemporaryFile temporary(name, place);
  WriteAllAt(temporary.fd(), 0, bytes, place);
  SyncOrFail(temporary.fd(), place);
  temporary.Close(place);
  temporary.RenameTo(name, place);
  // The rename itself is made durable by flushing the directory that holds both names.
  const std::size_t slash = name.rfind('/');
  SyncDirectory(place, slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash));
}

void CreateEmptyFile(const std::string& name, std::string_view place) {
  bool created = false;
  FileHandle file(OpenOrCreateOwnFile(name, O_WRONLY, place, created));
  RequireRegularDescriptor(file, name, place);
  if (created) SyncOrFail(file.fd(), place);
  file.Close(place);
  if (created) SyncDirectory(place);
}

void RequireWritableDirectory(std::string_view place) {
  // Checked with the effective ids, as the later creates and renames will be.
  if (::faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    Fail(ErrorNumberFor(errno), std::string(place) + ": this directory cannot be written");
  }
}

}  // namespace kal::platform
