#pragma once
// One log, one writer: an advisory lock on a lock file next to the log, held for the whole run.
// The lock is on its own file (NAME.LCK) because the log and parameter files are replaced by
// rename, which would leave a lock on the old file behind. The kernel drops the lock when the
// process ends in any way, so a crash never leaves a log locked.
#include <string>
#include <string_view>

namespace kal::platform {

// What became of a held lock's file since it was locked.
enum class LockFileState {
  NotHeld,   // no lock is held
  InPlace,   // the name still leads to the locked file
  Gone,      // nothing is under the name any more (the file was deleted)
  Replaced,  // another file is under the name: another program may hold the lock on it
};

enum class LockOutcome {
  Locked,         // the lock is held now
  HeldElsewhere,  // another process (or another open in this one) holds it
  NotAFile,       // a symbolic link (dangling or not) or another non-regular file is there
                  // (a regular file with other names is taken, and given a fresh file)
  Unsupported,    // no lock file can be made or locked here (read-only directory, a file
                  // system without locks)
};

class FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool Held() const { return fd_ >= 0; }
  // Gives the lock up now (closing the only descriptor drops it).
  void Release();
  // Gives the lock up and removes the lock file when this lock made it: a run that ends
  // before it wrote anything leaves nothing behind. A program that opened the file meanwhile
  // finds, once it holds the lock, that the name is gone, and locks it anew (TryLock).
  void ReleaseAndRemoveIfMade();

  // Creates the file when missing (with the user's umask, never writable by others, never
  // through a symbolic link) and takes an exclusive lock on it without waiting.
  LockOutcome TryLock(const std::string& name);
  // The errno of the last failed TryLock (Unsupported).
  int LastError() const { return lastError_; }
  // Whether the lock still keeps others off: a second program locks what is under the name,
  // so a lock on a file that was deleted or replaced keeps nobody off.
  LockFileState Check() const;
  // A lock file that has other names too (a backup made with cp -al or rsync --link-dest
  // links it as well) gets a fresh file of its own under its name, locked and renamed into
  // place at once: the lock then keeps others off this directory's log only. The old lock is
  // kept when no new file can be made.
  void KeepNameOwn();
  // After the file was deleted: creates it again, exclusively, and locks it; false when
  // something else is there by now or it cannot be locked (the old lock is then kept).
  bool Renew();

 private:
  std::string name_;
  int fd_ = -1;
  int lastError_ = 0;
  bool made_ = false;  // the file was created by this lock
};

// The lock file of a log: the log name followed by ".LCK".
std::string LockFileName(std::string_view logName);

// Locks the log for this run. When another running program holds it, or the lock cannot be
// taken at all (a link under the lock file's name, a read-only directory), ends with the
// fatal error report naming the log or the lock file: two programs must never write one log,
// and a run without its lock could.
FileLock LockLogOrFail(std::string_view logName);
// Before each save and on the periodic tick: a deleted lock file is made and locked again, one
// that got other names gets a fresh file;
// one replaced by another file (another kalderon may have started on the log since) ends the
// run with the fatal error report before anything more is written, since a save now could
// overwrite what the other program logged.
void KeepLogLockOrFail(FileLock& lock, std::string_view logName);

}  // namespace kal::platform
