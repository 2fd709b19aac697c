// The log lock: one holder at a time, across processes, and gone when its holder dies.
#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/files/file_ops.h"
#include "test_support.h"

namespace kal {
namespace {

using platform::FileLock;
using platform::LockOutcome;

class FileLockTest : public test::InTempDir {};

TEST_F(FileLockTest, OneHolderAtATimeAndFreeAgainAfterRelease) {
  FileLock first;
  ASSERT_EQ(first.TryLock("TEST.LCK"), LockOutcome::Locked);
  EXPECT_TRUE(first.Held());
  FileLock second;
  EXPECT_EQ(second.TryLock("TEST.LCK"), LockOutcome::HeldElsewhere);
  EXPECT_FALSE(second.Held());
  // Another log in the same directory is a different lock.
  FileLock other;
  EXPECT_EQ(other.TryLock("OTHER.LCK"), LockOutcome::Locked);

  first.Release();
  EXPECT_EQ(second.TryLock("TEST.LCK"), LockOutcome::Locked);
  // A moved lock stays held by its new owner.
  FileLock moved = std::move(second);
  EXPECT_TRUE(moved.Held());
  EXPECT_EQ(first.TryLock("TEST.LCK"), LockOutcome::HeldElsewhere);
}

// A run that ends before it wrote anything takes away the lock file it made, never one that
// was there before; the lock can be taken again afterwards.
TEST_F(FileLockTest, ReleaseRemovesOnlyTheLockFileItMade) {
  FileLock made;
  ASSERT_EQ(made.TryLock("NEW.LCK"), LockOutcome::Locked);
  made.ReleaseAndRemoveIfMade();
  EXPECT_FALSE(made.Held());
  EXPECT_FALSE(std::filesystem::exists("NEW.LCK"));
  EXPECT_EQ(made.TryLock("NEW.LCK"), LockOutcome::Locked);

  test::WriteFileBytes("OLD.LCK", "");
  FileLock found;
  ASSERT_EQ(found.TryLock("OLD.LCK"), LockOutcome::Locked);
  FileLock moved = std::move(found);
  moved.ReleaseAndRemoveIfMade();
  EXPECT_TRUE(std::filesystem::exists("OLD.LCK"));
  // A plain release keeps the file even when the lock made it.
  made.Release();
  EXPECT_TRUE(std::filesystem::exists("NEW.LCK"));
}

// A child process takes the lock and reports through a pipe; the parent checks that the lock
// is refused while the child lives and free once it was killed without any clean-up.
TEST_F(FileLockTest, LockOfAnotherProcessRefusedUntilThatProcessIsKilled) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileLock lock;
    char result = lock.TryLock("TEST.LCK") == LockOutcome::Locked ? 'L' : 'x';
    if (write(ready[1], &result, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char result = 0;
  ASSERT_EQ(read(ready[0], &result, 1), 1);
  close(ready[0]);
  EXPECT_EQ(result, 'L');

  FileLock mine;
  EXPECT_EQ(mine.TryLock("TEST.LCK"), LockOutcome::HeldElsewhere);
  try {
    platform::LockLogOrFail("TEST");
    ADD_FAILURE() << "a second holder was let in";
  } catch (const platform::FatalError& error) {
    EXPECT_EQ(error.code, platform::kErrorAccessDenied);
    EXPECT_NE(error.place.find("TEST"), std::string::npos) << error.place;
    EXPECT_NE(error.place.find("open in another kalderon"), std::string::npos) << error.place;
  }

  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(mine.TryLock("TEST.LCK"), LockOutcome::Locked);
  FileLock log = platform::LockLogOrFail("OTHER");
  EXPECT_TRUE(log.Held());
}

// A link under the lock file's name, dangling or not, or a FIFO, is never followed or
// locked: the run stops at start-up naming the lock file, instead of going on unlocked.
TEST_F(FileLockTest, ALinkOrFifoAsTheLockFileStopsTheStart) {
  std::filesystem::create_directory("outside");
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* kind;
  } cases[] = {
      {"dangling link", [] { std::filesystem::create_symlink("outside/lock", "TEST.LCK"); },
       "a symbolic link"},
      {"link to a file",
       [] {
         test::WriteFileBytes("outside/lock", "");
         std::filesystem::create_symlink("outside/lock", "TEST.LCK");
       },
       "a symbolic link"},
      {"FIFO", [] { ASSERT_EQ(mkfifo("TEST.LCK", 0644), 0); }, "a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("TEST.LCK");
    std::filesystem::remove("outside/lock");
    c.plant();
    FileLock lock;
    EXPECT_EQ(lock.TryLock("TEST.LCK"), LockOutcome::NotAFile);
    EXPECT_FALSE(lock.Held());
    try {
      platform::LockLogOrFail("TEST");
      ADD_FAILURE() << "the run went on without its lock";
    } catch (const platform::FatalError& error) {
      EXPECT_EQ(error.code, platform::kErrorAccessDenied);
      EXPECT_EQ(error.place, std::string("start-up: TEST.LCK is ") + c.kind);
    }
  }
  // The dangling link's target was never created.
  std::filesystem::remove("TEST.LCK");
  std::filesystem::create_symlink("outside/lock", "TEST.LCK");
  FileLock lock;
  EXPECT_EQ(lock.TryLock("TEST.LCK"), LockOutcome::NotAFile);
  EXPECT_FALSE(std::filesystem::exists("outside/lock"));
}

// A backup made with cp -al (or rsync --link-dest) gives the lock file a second name; it once
// stopped the next start ("TEST.LCK is a hard link (2 names)"). The lock file is the program's
// own: a fresh one takes its place under the name, at start-up and while the lock is held, so
// the backup's name is left unlocked and this directory's log stays locked throughout.
TEST_F(FileLockTest, ALockFileWithOtherNamesGetsAFreshFile) {
  std::filesystem::create_directory("backup");
  auto inode = [](const char* name) {
    struct stat info {};
    EXPECT_EQ(::lstat(name, &info), 0) << name;
    return std::pair(info.st_ino, info.st_nlink);
  };
  test::WriteFileBytes("TEST.LCK", "");
  ASSERT_EQ(::link("TEST.LCK", "backup/TEST.LCK"), 0);
  {
    // Held through the other name (by a holder that has not looked again yet): refused, and
    // nothing is replaced.
    const int other = ::open("backup/TEST.LCK", O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    FileLock refused;
    EXPECT_EQ(refused.TryLock("TEST.LCK"), LockOutcome::HeldElsewhere);
    EXPECT_EQ(inode("TEST.LCK"), inode("backup/TEST.LCK"));
    ::close(other);
  }
  const auto backupBefore = inode("backup/TEST.LCK");
  FileLock holder = platform::LockLogOrFail("TEST");
  EXPECT_NE(inode("TEST.LCK").first, backupBefore.first);
  EXPECT_EQ(inode("TEST.LCK").second, 1u);
  EXPECT_EQ(inode("backup/TEST.LCK").second, 1u);
  FileLock second;
  EXPECT_EQ(second.TryLock("TEST.LCK"), LockOutcome::HeldElsewhere);
  EXPECT_EQ(second.TryLock("backup/TEST.LCK"), LockOutcome::Locked);
  second.Release();

  // A backup made while the lock is held: the next look gives the name a fresh file.
  ASSERT_EQ(::link("TEST.LCK", "backup/LATER.LCK"), 0);
  const auto linked = inode("TEST.LCK");
  EXPECT_EQ(linked.second, 2u);
  EXPECT_EQ(holder.Check(), platform::LockFileState::InPlace);
  EXPECT_NO_THROW(platform::KeepLogLockOrFail(holder, "TEST"));
  EXPECT_NE(inode("TEST.LCK").first, linked.first);
  EXPECT_EQ(inode("TEST.LCK").second, 1u);
  EXPECT_EQ(holder.Check(), platform::LockFileState::InPlace);
  EXPECT_EQ(second.TryLock("TEST.LCK"), LockOutcome::HeldElsewhere);
  EXPECT_EQ(second.TryLock("backup/LATER.LCK"), LockOutcome::Locked);
  // No temporary file is left beside it.
  int names = 0;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names += entry.is_regular_file();
  EXPECT_EQ(names, 1);
}

// A second program locks whatever is under the lock file's name. Deleting the file under a
// running logger once let a second one start on the same log, which the first then wrote
// over: now the first makes and locks the file again at its next look, and one that another
// file has taken the place of stops the first before it writes anything more.
TEST_F(FileLockTest, DeletedLockFileIsLockedAgainAndAReplacedOneStopsTheHolder) {
  FileLock none;
  EXPECT_EQ(none.Check(), platform::LockFileState::NotHeld);
  EXPECT_NO_THROW(platform::KeepLogLockOrFail(none, "TEST"));

  FileLock first = platform::LockLogOrFail("TEST");
  EXPECT_EQ(first.Check(), platform::LockFileState::InPlace);
  EXPECT_NO_THROW(platform::KeepLogLockOrFail(first, "TEST"));

  ASSERT_TRUE(std::filesystem::remove("TEST.LCK"));
  EXPECT_EQ(first.Check(), platform::LockFileState::Gone);
  EXPECT_NO_THROW(platform::KeepLogLockOrFail(first, "TEST"));
  EXPECT_EQ(first.Check(), platform::LockFileState::InPlace);
  FileLock second;
  EXPECT_EQ(second.TryLock("TEST.LCK"), LockOutcome::HeldElsewhere);
  first.Release();

  // Deleted, and a second program came in before the first looked again.
  const std::function<void()> replacements[] = {
      [&] { ASSERT_EQ(second.TryLock("TEST.LCK"), LockOutcome::Locked); },
      [] { test::WriteFileBytes("TEST.LCK", ""); },  // no lock on it: still not ours
      [] { std::filesystem::create_symlink("elsewhere", "TEST.LCK"); },
  };
  for (const auto& replace : replacements) {
    second.Release();
    FileLock holder = platform::LockLogOrFail("TEST");
    ASSERT_TRUE(std::filesystem::remove("TEST.LCK"));
    replace();
    EXPECT_EQ(holder.Check(), platform::LockFileState::Replaced);
    try {
      platform::KeepLogLockOrFail(holder, "TEST");
      ADD_FAILURE() << "the holder went on with a lock that keeps nobody off";
    } catch (const platform::FatalError& error) {
      EXPECT_EQ(error.code, platform::kErrorAccessDenied);
      EXPECT_EQ(error.place, "lock: TEST.LCK was replaced, TEST may be open elsewhere");
    }
    holder.Release();
    std::filesystem::remove("TEST.LCK");
  }
}

TEST_F(FileLockTest, RespectsTheUmask) {
  FileLock lock;
  mode_t previous = umask(027);
  ASSERT_EQ(lock.TryLock("MODE.LCK"), LockOutcome::Locked);
  umask(previous);
  struct stat info {};
  ASSERT_EQ(stat("MODE.LCK", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileLockTest, ReadOnlyDirectoryStillLocksAnExistingLockFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories anyway";
  {
    FileLock made;
    ASSERT_EQ(made.TryLock("TEST.LCK"), LockOutcome::Locked);
  }
  std::filesystem::permissions(
      dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  FileLock first;
  EXPECT_EQ(first.TryLock("TEST.LCK"), LockOutcome::Locked);
  FileLock second;
  EXPECT_EQ(second.TryLock("TEST.LCK"), LockOutcome::HeldElsewhere);
  // No lock file can be made: the run stops at start-up.
  EXPECT_EQ(second.TryLock("NEW.LCK"), LockOutcome::Unsupported);
  try {
    platform::LockLogOrFail("NEW");
    ADD_FAILURE() << "the run went on without its lock";
  } catch (const platform::FatalError& error) {
    EXPECT_EQ(error.code, platform::kErrorAccessDenied);
    EXPECT_EQ(error.place, "start-up: this directory cannot be written (NEW.LCK)");
  }
}

}  // namespace
}  // namespace kal
