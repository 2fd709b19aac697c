// File faults on the real binary: a full disk, a read-only directory or mount, a log name
// taken by a directory, an unreadable CALLS.DAT. Each ends with the fatal error report "Runtime
// error NNN at ...", the terminal given back, the exit code NNN, and every contact saved before the
// fault still on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/reliability_support.h"

namespace kal::e2e::reliability {
namespace {

constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr uid_t kNobody = 65534;

std::string SavedLog(int records) {
  std::string log;
  for (int i = 1; i <= records; ++i) log += Record(i, "YU" + std::to_string(i) + "OLD");
  return log;
}

// The run ended with the report of this error and gave the terminal back.
void ExpectFatalReport(Logger& logger, int code) {
  std::optional<int> status = logger.tmux.WaitForExit(kWaitMs);
  std::string screen = logger.Screen();
  EXPECT_EQ(status, code) << screen;
  char report[32];
  std::snprintf(report, sizeof report, "Runtime error %03d at ", code);
  EXPECT_NE(screen.find(report), std::string::npos) << screen;
  EXPECT_EQ(logger.tmux.PaneFormat("#{alternate_on}"), "0") << "terminal not restored";
}

// A small tmpfs mounted for the test (root only), unmounted afterwards.
class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& at) : at_(at) {
    std::filesystem::create_directory(at_);
    mounted_ = geteuid() == 0 && ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  // Takes every free block with a filler file.
  void Fill() {
    int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

TEST(FileFaults, FullDiskEndsWithError101AndKeepsEverySavedContact) {
  ScratchDir scratch;
  SmallDisk disk(scratch / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::filesystem::path dir = scratch / "disk";
  // 70 records fill 3920 bytes of the log's first 4096-byte block: three more contacts fit in
  // it, the fourth needs a block that the full disk does not have.
  const std::string old = SavedLog(70);
  WriteBytes(dir / "TEST.LOG", old);
  WriteBytes(dir / "TEST.PAR", ParameterFile(false));
  WriteBytes(dir / "CALLS.DAT", "");
  disk.Fill();
  {
    Logger logger;
    ASSERT_TRUE(logger.Start(dir));
    ASSERT_TRUE(logger.Open()) << logger.Screen();
    for (const char* call : {"YU1NEW", "YU2NEW", "YU3NEW"}) {
      ASSERT_TRUE(logger.SavedContact(dir / "TEST.LOG", call)) << logger.Screen();
    }
    logger.Contact("YU4NEW");
    ExpectFatalReport(logger, 101);
  }
  std::string log = ReadBytes(dir / "TEST.LOG");
  ASSERT_EQ(log.size(), 73 * kRecord);
  EXPECT_EQ(log.substr(0, old.size()), old);
  EXPECT_EQ(CallOf(log.substr(72 * kRecord)), "YU3NEW");

  // Quitting on the full disk: the parameter file cannot be rewritten; the old one stays
  // whole, the log too, and no temporary file is left behind.
  const std::string par = ReadBytes(dir / "TEST.PAR");
  {
    Logger logger;
    ASSERT_TRUE(logger.Start(dir));
    ASSERT_TRUE(logger.Open()) << logger.Screen();
    logger.Quit();
    ExpectFatalReport(logger, 101);
  }
  EXPECT_EQ(ReadBytes(dir / "TEST.PAR"), par);
  EXPECT_EQ(ReadBytes(dir / "TEST.LOG"), log);
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// A disk whose flush fails (EIO injected by strace into the second contact's fsync): the
// report was "Runtime error 005", the access code, and said nothing of the contact, which was
// in the file at the next start all the same, so that typing it again made a dupe. Now the
// report gives the write error's number and says the contact may or may not be on disk, and
// the next start says whether it is in the log.
TEST(FileFaults, AFailedFlushIsReportedAsUnconfirmedAndToldAtTheNextStart) {
  if (std::system("/usr/bin/strace -o /dev/null /bin/true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  ScratchDir dir;
  WriteBytes(dir / "TEST.PAR", ParameterFile(false));
  WriteBytes(dir / "CALLS.DAT", "");
  const std::string log = (dir / "TEST.LOG").string();
  {
    Logger logger;
    ASSERT_TRUE(logger.Start(dir.path(),
                             {"-f", "-qq", "-o", "/dev/null", "-P", log, "-e", "trace=fsync", "-e",
                              "inject=fsync:error=EIO:when=2", KALDERON_BINARY, "TEST"},
                             "/usr/bin/strace"));
    ASSERT_TRUE(logger.Open()) << logger.Screen();
    ASSERT_TRUE(logger.SavedContact(dir / "TEST.LOG", "YU1AA")) << logger.Screen();
    logger.Contact("YU1AB");
    ExpectFatalReport(logger, 101);
    EXPECT_NE(logger.Screen().find(
                  "Runtime error 101 at SaveRecordAtSlot: QSO 2 may or may not be on disk."),
              std::string::npos)
        << logger.Screen();
  }
  ASSERT_EQ(SizeOf(dir / "TEST.LOG"), 2 * kRecord);
  ASSERT_TRUE(std::filesystem::exists(dir / "TEST.UNC"));
  {
    Logger logger;
    ASSERT_TRUE(logger.Start(dir.path()));
    ASSERT_TRUE(logger.Open()) << logger.Screen();
    EXPECT_NE(logger.Screen().find("UNCONFIRMED QSO 2 YU1AB: IN LOG"), std::string::npos)
        << logger.Screen();
    EXPECT_FALSE(std::filesystem::exists(dir / "TEST.UNC"));
    logger.Quit();
    EXPECT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();
  }
  // Told once.
  Logger logger;
  ASSERT_TRUE(logger.Start(dir.path()));
  ASSERT_TRUE(logger.Open()) << logger.Screen();
  EXPECT_EQ(logger.Screen().find("UNCONFIRMED"), std::string::npos) << logger.Screen();
  logger.Quit();
  EXPECT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();
}

// Runs the logger as an ordinary user: root passes permission checks, so as root the
// directory is handed to nobody and the logger runs as nobody through setpriv.
bool StartUnprivileged(Logger& logger, const std::filesystem::path& dir) {
  if (geteuid() != 0) return logger.Start(dir);
  if (::access(kSetpriv, X_OK) != 0) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
  }
  if (::chown(dir.c_str(), kNobody, kNobody) != 0) return false;
  return logger.Start(
      dir, {"--reuid=65534", "--regid=65534", "--clear-groups", KALDERON_BINARY, "TEST"}, kSetpriv);
}

// A read-only directory stops the run at start-up, before anything is written, with or
// without a lock file left there by an earlier run.
TEST(FileFaults, ReadOnlyDirectoryEndsWithError005AtStartUp) {
  for (bool lockFileThere : {false, true}) {
    SCOPED_TRACE(lockFileThere ? "lock file there" : "no lock file");
    ScratchDir scratch;
    const std::filesystem::path dir = scratch / "work";
    std::filesystem::create_directory(dir);
    const std::string old = SavedLog(2);
    WriteBytes(dir / "TEST.LOG", old);
    WriteBytes(dir / "TEST.PAR", ParameterFile(false));
    WriteBytes(dir / "CALLS.DAT", "");
    if (lockFileThere) WriteBytes(dir / "TEST.LCK", "");
    Logger logger;
    // Read-only before the logger starts: it must never get to write first.
    std::filesystem::permissions(
        dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    bool started = StartUnprivileged(logger, dir);
    if (!started) GTEST_SKIP() << "cannot run the logger as an ordinary user here";
    ExpectFatalReport(logger, 5);
    EXPECT_NE(logger.Screen().find("this directory cannot be written"), std::string::npos)
        << logger.Screen();
    EXPECT_EQ(ReadBytes(dir / "TEST.LOG"), old);
  }
}

// Root writes into a directory whatever its mode; a read-only mount stops root too.
TEST(FileFaults, ReadOnlyMountEndsWithError005AtStartUpEvenForRoot) {
  ScratchDir scratch;
  SmallDisk disk(scratch / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::filesystem::path dir = scratch / "disk";
  WriteBytes(dir / "TEST.PAR", ParameterFile(false));
  ASSERT_EQ(::mount("tmpfs", dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  Logger logger;
  ASSERT_TRUE(logger.Start(dir));
  ExpectFatalReport(logger, 5);
  EXPECT_NE(logger.Screen().find("start-up: this directory cannot be written (TEST.LCK)."),
            std::string::npos)
      << logger.Screen();
}

TEST(FileFaults, UnreadableCallDatabaseEndsWithError005AtStartUp) {
  ScratchDir scratch;
  const std::filesystem::path dir = scratch / "work";
  std::filesystem::create_directory(dir);
  const std::string old = SavedLog(3);
  WriteBytes(dir / "TEST.LOG", old);
  WriteBytes(dir / "TEST.PAR", ParameterFile(true));
  WriteBytes(dir / "CALLS.DAT", "YU1AA   AD\r\n");
  std::filesystem::permissions(dir / "CALLS.DAT", std::filesystem::perms::none);
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  Logger logger;
  if (!StartUnprivileged(logger, dir)) GTEST_SKIP() << "cannot run as an ordinary user here";
  ExpectFatalReport(logger, 5);
  EXPECT_EQ(ReadBytes(dir / "TEST.LOG"), old);
}

TEST(FileFaults, LogNameTakenByADirectoryEndsWithError005AtStartUp) {
  ScratchDir dir;
  WriteBytes(dir / "TEST.PAR", ParameterFile(false));
  std::filesystem::create_directory(dir / "TEST.LOG");
  Logger logger;
  ASSERT_TRUE(logger.Start(dir.path()));
  ExpectFatalReport(logger, 5);
  EXPECT_NE(logger.Screen().find("Runtime error 005 at start-up: TEST.LOG is a directory."),
            std::string::npos)
      << logger.Screen();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "TEST.LOG"));
}

}  // namespace
}  // namespace kal::e2e::reliability
