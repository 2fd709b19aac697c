#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files/file_ops.h"

namespace kal::platform {

FileLock::FileLock(FileLock&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      made_(std::exchange(other.made_, false)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    name_ = std::move(other.name_);
    fd_ = std::exchange(other.fd_, -1);
    made_ = std::exchange(other.made_, false);
  }
  return *this;
}

FileLock::~FileLock() {
  Release();
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  made_ = false;
}

void FileLock::ReleaseAndRemoveIfMade() {
  // Removed while the lock is still held, so that no other program holds it on this name.
  if (fd_ >= 0 && made_) ::unlink(name_.c_str());
  Release();
}

namespace {

// Whether the name still names the file open at fd (a lock file removed by its maker does not).
bool StillNamed(int fd, const std::string& name) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Whether something other than a regular file is under the name (a regular file with other
// names is the program's own lock file all the same).
bool NoRegularFileUnder(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

int TakeLock(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result;
}

// A new file, locked, renamed over the name in one step: a program opening the name finds
// either the old file or the new one, and both are locked by this one. -1 when it cannot be
// made (the old lock is then kept).
int FreshLockedFileUnder(const std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = TemporaryFileName(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
    if (fd < 0 && (errno == EEXIST || errno == EINTR)) continue;
    if (fd < 0) return -1;
    if (TakeLock(fd) == 0 && ::rename(path.c_str(), name.c_str()) == 0) return fd;
    ::unlink(path.c_str());
    ::close(fd);
    return -1;
  }
  return -1;
}

}  // namespace

void FileLock::KeepNameOwn() {
  struct stat held {};
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || held.st_nlink <= 1) return;
  const int fresh = FreshLockedFileUnder(name_);
  if (fresh >= 0) ::close(std::exchange(fd_, fresh));
}

LockOutcome FileLock::TryLock(const std::string& name) {
  Release();
  lastError_ = 0;
  for (;;) {
    if (NoRegularFileUnder(name)) return LockOutcome::NotAFile;
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool made = true;
    int fd;
    do {
      fd = ::open(name.c_str(), kFlags | O_CREAT | O_EXCL, 0664);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) {
      made = false;
      do {
        fd = ::open(name.c_str(), kFlags);
      } while (fd < 0 && errno == EINTR);
      if (fd < 0 && errno == ENOENT) continue;  // removed in between: make it
    }
    if (fd < 0) {
      lastError_ = errno;
      return errno == ELOOP ? LockOutcome::NotAFile : LockOutcome::Unsupported;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return LockOutcome::NotAFile;
    }
    if (TakeLock(fd) != 0) {
      lastError_ = errno;
      ::close(fd);
      return lastError_ == EWOULDBLOCK ? LockOutcome::HeldElsewhere : LockOutcome::Unsupported;
    }
    if (!StillNamed(fd, name)) {  // its maker removed it before we held it: lock the new one
      ::close(fd);
      continue;
    }
    fd_ = fd;
    made_ = made;
    name_ = name;
    KeepNameOwn();
    return LockOutcome::Locked;
  }
}

LockFileState FileLock::Check() const {
  if (fd_ < 0) return LockFileState::NotHeld;
  struct stat named {};
  if (::lstat(name_.c_str(), &named) != 0) {
    return errno == ENOENT ? LockFileState::Gone : LockFileState::Replaced;
  }
  struct stat held {};
  if (::fstat(fd_, &held) != 0) return LockFileState::Replaced;
  const bool same =
      S_ISREG(named.st_mode) && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
  return same ? LockFileState::InPlace : LockFileState::Replaced;
}

bool FileLock::Renew() {
  int fd;
  do {
    fd = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  if (TakeLock(fd) != 0) {
    ::close(fd);
    return false;
  }
  ::close(std::exchange(fd_, fd));
  return true;
}

std::string LockFileName(std::string_view logName) {
  return std::string(logName) + ".LCK";
}

FileLock LockLogOrFail(std::string_view logName) {
  FileLock lock;
  const std::string lockName = LockFileName(logName);
  const std::string log(logName);
  // Each message fits one 80-column line for the longest log name.
  switch (lock.TryLock(lockName)) {
    case LockOutcome::Locked:
      return lock;
    case LockOutcome::HeldElsewhere:
      Fail(kErrorAccessDenied,
           "start-up: " + log + " is open in another kalderon (" + lockName + ")");
    case LockOutcome::NotAFile: {
      std::string kind = NotAFileKind(lockName);
      FailNotAFile(lockName, kind.empty() ? "not a regular file" : kind, "start-up");
    }
    case LockOutcome::Unsupported:
      break;
  }
  const int error = lock.LastError();
  if (error == EACCES || error == EPERM || error == EROFS) {
    struct stat info {};
    if (::lstat(lockName.c_str(), &info) == 0) {
      Fail(kErrorAccessDenied, "start-up: " + lockName + " cannot be written");
    }
    Fail(kErrorAccessDenied, "start-up: this directory cannot be written (" + lockName + ")");
  }
  Fail(error == 0 ? kErrorAccessDenied : ErrorNumberFor(error),
       "start-up: " + lockName + " cannot be locked");
}

void KeepLogLockOrFail(FileLock& lock, std::string_view logName) {
  switch (lock.Check()) {
    case LockFileState::NotHeld:
      return;
    case LockFileState::InPlace:
      lock.KeepNameOwn();
      return;
    case LockFileState::Gone:
      if (lock.Renew()) return;
      break;
    case LockFileState::Replaced:
      break;
  }
  const std::string log(logName);
  Fail(kErrorAccessDenied,
       "lock: " + LockFileName(log) + " was replaced, " + log + " may be open elsewhere");
}

}  // namespace kal::platform
