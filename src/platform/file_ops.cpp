#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

int OpenOrFail(const std::string& name, int flags, std::string_view place) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC, kCreateMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) FailWithErrno(place);
  return fd;
}

// Writes every byte at the offset; a write that stops short (no space) is error 101.
void WriteAllAt(int fd, uint64_t offset, std::string_view bytes, std::string_view place) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWithErrno(place);
    }
    if (n == 0) Fail(kErrorDiskFull, place);
    done += static_cast<size_t>(n);
  }
}

void SyncOrFail(int fd, std::string_view place) {
  if (::fsync(fd) != 0) FailWithErrno(place);
}

}  // namespace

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

std::string FatalReportLine(const FatalError& error) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", error.code);
  return "Runtime error " + std::string(number) + " at " + error.place + ".";
}

bool FileExists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ReadWholeFile(const std::string& name, std::string_view place) {
  FileHandle file(OpenOrFail(name, O_RDONLY, place));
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

void WriteAt(const std::string& name, uint64_t offset, std::string_view bytes,
             std::string_view place) {
  FileHandle file(OpenOrFail(name, O_RDWR | O_CREAT, place));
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
  SyncOrFail(file.fd(), place);
  file.Close(place);
}

void ReplaceFile(const std::string& name, std::string_view bytes, std::string_view place) {
  // The temporary name carries the process id so two runs in one directory never share it.
  std::string temporary = name + ".tmp" + std::to_string(::getpid());
  {
    FileHandle file(OpenOrFail(temporary, O_WRONLY | O_CREAT | O_TRUNC, place));
    try {
      WriteAllAt(file.fd(), 0, bytes, place);
      SyncOrFail(file.fd(), place);
      file.Close(place);
    } catch (const FatalError&) {
      ::unlink(temporary.c_str());
      throw;
    }
  }
  if (::rename(temporary.c_str(), name.c_str()) != 0) {
    int saved = errno;
    ::unlink(temporary.c_str());
    Fail(ErrorNumberFor(saved), place);
  }
  // The rename itself is made durable by flushing the directory that holds both names.
  FileHandle directory(OpenOrFail(".", O_RDONLY | O_DIRECTORY, place));
  SyncOrFail(directory.fd(), place);
  directory.Close(place);
}

void CreateEmptyFile(const std::string& name, std::string_view place) {
  FileHandle file(OpenOrFail(name, O_WRONLY | O_CREAT, place));
  file.Close(place);
}

}  // namespace kal::platform
