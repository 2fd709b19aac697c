/*
 * Keeps a log to one running program through flock on a companion file. TryLock opens or makes
 * that file, locks it without waiting and confirms that the name still leads to it; LockLogOrFail
 * turns the outcome into a held lock or a fatal error. The open descriptor carries the lock, so a
 * move hands it over and leaves -1 behind, which Release passes over.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_ops.h"

namespace kal::platform {

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      made_(std::exchange(other.made_, false)),
      name_(std::move(other.name_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  // Without this test a self-move would release the object's own lock.
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    made_ = std::exchange(other.made_, false);
    name_ = std::move(other.name_);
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
  struct stat open {
  }, named{};
  // Device and inode together identify a file. If the maker unlinks inode 7 after we opened it,
  // another program can make inode 8 under the same name, and both would hold a lock. Using lstat
  // means a link put at the name does not match.
  return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

LockOutcome FileLock::TryLock(const std::string& name) {
  Release();
  lastError_ = 0;
  for (;;) {
    if (!NotAFileKind(name).empty()) return LockOutcome::NotAFile;
    // The name may change after the check above: O_NOFOLLOW makes a symbolic link fail with ELOOP,
    // and O_NONBLOCK keeps a special file from stalling the open.
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool made = true;
    int fd;
    do {
      // O_EXCL tells making from finding, so made_ is true only for a file this call created, and
      // only that one is unlinked by ReleaseAndRemoveIfMade.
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
    int result;
    do {
      result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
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
    return LockOutcome::Locked;
  }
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
      // The lock lasts as long as the returned object, so the caller has to keep it.
      return lock;
    case LockOutcome::HeldElsewhere:
      Fail(kErrorAccessDenied,
           "start-up: " + log + " is open in another kalderon (" + lockName + ")");
    case LockOutcome::NotAFile: {
      // The kind is looked up afresh for the message and may come back empty if the name has
      // changed since TryLock refused it.
      std::string kind = NotAFileKind(lockName);
      FailNotAFile(lockName, kind.empty() ? "not a regular file" : kind, "start-up");
    }
    case LockOutcome::Unsupported:
      break;
  }
  const int error = lock.LastError();
  if (error == EACCES || error == EPERM || error == EROFS) {
    struct stat info {};
    // An existing lock file means the file itself refuses writing; otherwise the directory refuses
    // a new one.
    if (::lstat(lockName.c_str(), &info) == 0) {
      Fail(kErrorAccessDenied, "start-up: " + lockName + " cannot be written");
    }
    Fail(kErrorAccessDenied, "start-up: this directory cannot be written (" + lockName + ")");
  }
  // Other errors go through ErrorNumberFor, so a full disk (ENOSPC) is reported as 101.
  Fail(error == 0 ? kErrorAccessDenied : ErrorNumberFor(error),
       "start-up: " + lockName + " cannot be locked");
}

}  // namespace kal::platform
