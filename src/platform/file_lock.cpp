#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_ops.h"

namespace kal::platform {

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  Release();
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

LockOutcome FileLock::TryLock(const std::string& name) {
  Release();
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0664);
  } while (fd < 0 && errno == EINTR);
  // A lock file left by an earlier run in a directory that is read-only now still locks.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    do {
      fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) return LockOutcome::Unsupported;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    int saved = errno;
    ::close(fd);
    return saved == EWOULDBLOCK ? LockOutcome::HeldElsewhere : LockOutcome::Unsupported;
  }
  fd_ = fd;
  return LockOutcome::Locked;
}

std::string LockFileName(std::string_view logName) {
  return std::string(logName) + ".LCK";
}

FileLock LockLogOrFail(std::string_view logName) {
  FileLock lock;
  if (lock.TryLock(LockFileName(logName)) == LockOutcome::HeldElsewhere) {
    // Kept within one 80-column line for the longest log name.
    Fail(kErrorAccessDenied, "start-up: " + std::string(logName) +
                                 " is open in another kalderon (" + LockFileName(logName) + ")");
  }
  return lock;
}

}  // namespace kal::platform
