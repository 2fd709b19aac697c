#include "platform/files/file_ops.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "test_support.h"

namespace kal::platform {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Runs the operation and returns the error it ended with (-1 when it did not fail).
template <typename F>
FatalError FailureOf(F&& operation) {
  try {
    operation();
  } catch (const FatalError& e) {
    return e;
  }
  return FatalError{-1, ""};
}

TEST(FileOps, ErrnoMapsToReportNumbers) {
  struct Case {
    int errnoValue;
    int expected;
  } cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5},   {EPERM, 5},    {EROFS, 5},  {EISDIR, 5},
               {EEXIST, 5}, {EIO, 5},     {ENOSPC, 101}, {EDQUOT, 101}, {EFBIG, 101}};
  for (const auto& c : cases) EXPECT_EQ(ErrorNumberFor(c.errnoValue), c.expected) << c.errnoValue;
  // A failed write or flush: a disk's I/O error is a write that did not complete, not a refusal.
  struct WriteCase {
    int errnoValue;
    int expected;
  } writes[] = {{EIO, 101}, {ENOSPC, 101}, {EACCES, 5}, {EROFS, 5}, {ENOENT, 2}};
  for (const auto& c : writes) {
    EXPECT_EQ(WriteErrorNumberFor(c.errnoValue), c.expected) << c.errnoValue;
  }
}

TEST(FileOps, ReportLineHasThreeDigitNumber) {
  EXPECT_EQ(FatalReportLine({2, "LoadLog"}), "Runtime error 002 at LoadLog.");
  EXPECT_EQ(FatalReportLine({101, "WriteQso"}), "Runtime error 101 at WriteQso.");
  EXPECT_EQ(FatalReportLine({203, "OpenPopup"}), "Runtime error 203 at OpenPopup.");
}

using FileOpsInDir = test::InTempDir;

TEST_F(FileOpsInDir, WriteAtCreatesFillsAndOverwritesInPlace) {
  WriteAt("T.LOG", 0, "AAAA", "w1");
  WriteAt("T.LOG", 8, "CC", "w2");  // beyond the end: the gap reads as zero bytes
  WriteAt("T.LOG", 2, "BB", "w3");  // in the middle: nothing else moves
  EXPECT_EQ(ReadFileBytes("T.LOG"), std::string("AABB\0\0\0\0CC", 10));
  EXPECT_EQ(ReadWholeFile("T.LOG", "r"), std::string("AABB\0\0\0\0CC", 10));
}

TEST_F(FileOpsInDir, ReadWholeFileKeepsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
  WriteFileBytes("BIG.DAT", bytes);
  EXPECT_EQ(ReadWholeFile("BIG.DAT", "r"), bytes);
  CreateEmptyFile("EMPTY.DAT", "c");
  EXPECT_TRUE(FileExists("EMPTY.DAT"));
  EXPECT_EQ(ReadWholeFile("EMPTY.DAT", "r"), "");
  CreateEmptyFile("BIG.DAT", "c");  // an existing file is left as it is
  EXPECT_EQ(ReadFileBytes("BIG.DAT").size(), bytes.size());
}

TEST_F(FileOpsInDir, FileExistsOnlyForFiles) {
  EXPECT_FALSE(FileExists("NONE.PAR"));
  std::filesystem::create_directory("DIR.PAR");
  EXPECT_FALSE(FileExists("DIR.PAR"));
  WriteFileBytes("X.PAR", "x");
  EXPECT_TRUE(FileExists("X.PAR"));
}

TEST_F(FileOpsInDir, FailuresCarryNumberAndPlace) {
  WriteFileBytes("plain", "x");
  std::filesystem::create_directory("adir");
  FatalError missing = FailureOf([] { ReadWholeFile("NONE.LOG", "ReadLog"); });
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.place, "ReadLog");
  EXPECT_EQ(FailureOf([] { ReadWholeFile("plain/x", "p"); }).code, 3);
  EXPECT_EQ(FailureOf([] { WriteAt("adir", 0, "x", "p"); }).code, 5);
  EXPECT_EQ(FailureOf([] { WriteAt("nodir/x", 0, "x", "p"); }).code, 2);
  EXPECT_EQ(FailureOf([] { CreateEmptyFile("plain/x", "p"); }).code, 3);
}

// A file size limit makes the kernel stop a write short and then refuse it (EFBIG), as a
// full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

TEST_F(FileOpsInDir, WriteThatDoesNotFitIsError101AndLeavesOnlyWholeRecords) {
  WriteFileBytes("FULL.LOG", std::string(56, 'a'));
  {
    FileSizeLimit limit(100);
    FatalError e = FailureOf([] { WriteAt("FULL.LOG", 56, std::string(56, 'b'), "WriteQso"); });
    EXPECT_EQ(e.code, 101);
    EXPECT_EQ(e.place, "WriteQso");
    EXPECT_EQ(FailureOf([] { ReplaceFile("FULL.LOG", std::string(200, 'c'), "rp"); }).code, 101);
  }
  // The part of the record that fit was cut off again; the failed replace left no temporary.
  EXPECT_EQ(ReadFileBytes("FULL.LOG"), std::string(56, 'a'));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1);
}

// Things that may lie under the name of one of the program's own files.
enum class Hostile { LinkToFile, DanglingLink, Fifo, Directory, HardLink };
constexpr Hostile kEveryHostile[] = {Hostile::LinkToFile, Hostile::DanglingLink, Hostile::Fifo,
                                     Hostile::Directory, Hostile::HardLink};

const char* KindText(Hostile h) {
  switch (h) {
    case Hostile::LinkToFile:
    case Hostile::DanglingLink:
      return "a symbolic link";
    case Hostile::Fifo:
      return "a FIFO";
    case Hostile::Directory:
      return "a directory";
    case Hostile::HardLink:
      return "a hard link (2 names)";
  }
  return "";
}

// Plants the thing under the name; links point at "outside/target".
void Plant(Hostile h, const std::string& name) {
  std::filesystem::create_directory("outside");
  switch (h) {
    case Hostile::LinkToFile:
      WriteFileBytes("outside/target", "precious");
      std::filesystem::create_symlink("outside/target", name);
      return;
    case Hostile::DanglingLink:
      std::filesystem::create_symlink("outside/target", name);
      return;
    case Hostile::Fifo:
      ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
      return;
    case Hostile::Directory:
      std::filesystem::create_directory(name);
      return;
    case Hostile::HardLink:
      WriteFileBytes("outside/target", "precious");
      ASSERT_EQ(::link("outside/target", name.c_str()), 0);
      return;
  }
}

// Every operation on a name that is no regular file, or a regular file with a second name, is
// refused with error 5 naming the file and what it is; nothing is followed or written through
// (the link's target is unchanged or still missing),
// nothing blocks on the FIFO, the thing stays as it was and no temporary file is left.
TEST_F(FileOpsInDir, OwnFilesThatAreNoRegularFilesAreRefusedNeverFollowed) {
  struct Operation {
    const char* name;
    std::function<void(const std::string&)> run;
  } operations[] = {
      {"OwnFileExists", [](const std::string& n) { OwnFileExists(n, "op"); }},
      {"ReadWholeFile", [](const std::string& n) { ReadWholeFile(n, "op"); }},
      {"WriteAt", [](const std::string& n) { WriteAt(n, 56, std::string(56, 'x'), "op"); }},
      {"ReplaceFile", [](const std::string& n) { ReplaceFile(n, "new", "op"); }},
      {"CreateEmptyFile", [](const std::string& n) { CreateEmptyFile(n, "op"); }},
  };
  // A blocking open would hang here: the alarm ends the test instead.
  ::alarm(20);
  for (Hostile h : kEveryHostile) {
    for (const Operation& op : operations) {
      // A rename never writes through another name: ReplaceFileLeavesAHardLinksOtherName.
      if (h == Hostile::HardLink && std::string_view(op.name) == "ReplaceFile") continue;
      SCOPED_TRACE(std::string(op.name) + " on " + KindText(h));
      for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::filesystem::remove_all(entry.path());
      }
      Plant(h, "T.LOG");
      FatalError e = FailureOf([&] { op.run("T.LOG"); });
      EXPECT_EQ(e.code, kErrorAccessDenied);
      EXPECT_EQ(e.place, std::string("op: T.LOG is ") + KindText(h));
      EXPECT_EQ(NotAFileKind("T.LOG"), KindText(h));
      if (h == Hostile::LinkToFile || h == Hostile::HardLink) {
        EXPECT_EQ(ReadFileBytes("outside/target"), "precious");
      }
      if (h == Hostile::DanglingLink) {
        EXPECT_FALSE(std::filesystem::exists("outside/target"));
      }
      int entries = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) {
        ++entries;
      }
      EXPECT_EQ(entries, 2);  // the thing and "outside"
    }
  }
  ::alarm(0);
}

// A second name made while the program runs (a backup with cp -al): the log's slots are still
// written (the contact is never lost) into a copy of its own, so the backup keeps what it had
// (the in-place write once went through to it); a whole-file rewrite gives this name the new
// file while the other name keeps the old one.
TEST_F(FileOpsInDir, AHardLinkMadeWhileRunningCostsNoContactAndKeepsTheBackup) {
  WriteAt("T.LOG", 0, std::string(56, 'a'), "op");
  std::filesystem::create_directory("backup");
  std::filesystem::create_hard_link("T.LOG", "backup/T.LOG");
  EXPECT_TRUE(HasOtherNames("T.LOG"));
  EXPECT_EQ(FailureOf([] { WriteAt("T.LOG", 56, std::string(56, 'b'), "op"); }).place,
            "op: T.LOG is a hard link (2 names)");
  WriteAt("T.LOG", 56, std::string(56, 'b'), "op", OtherNames::CopiedApart);
  EXPECT_EQ(ReadFileBytes("T.LOG"), std::string(56, 'a') + std::string(56, 'b'));
  EXPECT_EQ(ReadFileBytes("backup/T.LOG"), std::string(56, 'a'));
  EXPECT_FALSE(HasOtherNames("T.LOG"));
  EXPECT_FALSE(HasOtherNames("backup/T.LOG"));
  std::filesystem::create_hard_link("T.LOG", "backup/T2.LOG");
  ReplaceFile("T.LOG", "new", "op");
  EXPECT_EQ(ReadFileBytes("T.LOG"), "new");
  EXPECT_EQ(ReadFileBytes("backup/T2.LOG"), std::string(56, 'a') + std::string(56, 'b'));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 2);  // T.LOG and backup: no temporary left
}

TEST_F(FileOpsInDir, AFileThatIsOnlyReadMayBeALinkButNotAFifo) {
  std::filesystem::create_directory("shared");
  WriteFileBytes("shared/distr.dat", "AD Adelaide\r\n");
  std::filesystem::create_symlink("shared/distr.dat", "distr.dat");
  EXPECT_TRUE(FileExists("distr.dat"));
  EXPECT_EQ(ReadLinkedFile("distr.dat", "r"), "AD Adelaide\r\n");
  ASSERT_EQ(::mkfifo("FIFO.DAT", 0644), 0);
  ::alarm(20);
  EXPECT_FALSE(FileExists("FIFO.DAT"));
  FatalError e = FailureOf([] { ReadLinkedFile("FIFO.DAT", "r"); });
  ::alarm(0);
  EXPECT_EQ(e.code, kErrorAccessDenied);
  EXPECT_EQ(e.place, "r: FIFO.DAT is a FIFO");
}

// A companion file is read only when it is a plain regular file, and never past the limit
// (a 1 GB NAME.CBH was once read whole); whatever else is there gives nothing, never an error
// and never a wait.
TEST_F(FileOpsInDir, CompanionFileIsReadUpToItsLimitAndOnlyWhenPlain) {
  EXPECT_EQ(ReadCompanionFile("T.CBH", 100), std::nullopt);
  WriteFileBytes("T.CBH", "LOW\r\n");
  EXPECT_EQ(ReadCompanionFile("T.CBH", 100), "LOW\r\n");
  EXPECT_EQ(ReadCompanionFile("T.CBH", 3), "LOW");
  EXPECT_EQ(ReadCompanionFile("T.CBH", 0), "");
  // Sparse: 1 GB on the file's length, nothing on disk.
  std::filesystem::resize_file("T.CBH", uint64_t{1} << 30);
  EXPECT_EQ(ReadCompanionFile("T.CBH", 70'000)->size(), 70'000u);
  // Unreadable for its owner (root reads it all the same).
  if (::geteuid() != 0) {
    std::filesystem::permissions("T.CBH", std::filesystem::perms::none);
    EXPECT_EQ(ReadCompanionFile("T.CBH", 100), std::nullopt);
  }
  ::alarm(20);
  for (Hostile h : kEveryHostile) {
    SCOPED_TRACE(KindText(h));
    std::filesystem::remove_all("outside");
    std::filesystem::remove_all("T.FRQ");
    Plant(h, "T.FRQ");
    EXPECT_EQ(ReadCompanionFile("T.FRQ", 100), std::nullopt);
  }
  ::alarm(0);
}

// The start of an own file: all of it when it fits, else the start and a word that it goes
// on; a sparse 1 GB file costs one bounded read, and what is refused elsewhere is here too.
TEST_F(FileOpsInDir, FileStartIsReadUpToItsLimit) {
  struct Case {
    std::string bytes;
    std::size_t max;
    std::string expected;
    bool whole;
  } cases[] = {{"", 10, "", true},
               {"LOW\r\n", 10, "LOW\r\n", true},
               {"LOW\r\n", 5, "LOW\r\n", true},
               {"LOW\r\n", 4, "LOW\r", false},
               {"LOW\r\n", 0, "", false}};
  for (const Case& c : cases) {
    WriteFileBytes("T.PAR", c.bytes);
    const FileStart start = ReadFileStart("T.PAR", c.max, "r");
    EXPECT_EQ(start.bytes, c.expected) << c.bytes << " " << c.max;
    EXPECT_EQ(start.whole, c.whole) << c.bytes << " " << c.max;
  }
  std::filesystem::resize_file("T.PAR", uint64_t{1} << 30);
  const FileStart start = ReadFileStart("T.PAR", 4096, "r");
  EXPECT_EQ(start.bytes.size(), 4096u);
  EXPECT_FALSE(start.whole);
  EXPECT_EQ(FailureOf([] { ReadFileStart("NONE.PAR", 10, "r"); }).code, kErrorFileNotFound);
  std::filesystem::create_symlink("T.PAR", "L.PAR");
  EXPECT_EQ(FailureOf([] { ReadFileStart("L.PAR", 10, "r"); }).place,
            "r: L.PAR is a symbolic link");
}

// A file that is only read may have other names.
TEST_F(FileOpsInDir, AFileThatIsOnlyReadMayBeAHardLink) {
  WriteFileBytes("shared.dat", "AD Adelaide\r\n");
  ASSERT_EQ(::link("shared.dat", "distr.dat"), 0);
  EXPECT_EQ(ReadLinkedFile("distr.dat", "r"), "AD Adelaide\r\n");
}

// The temporary file of a rewrite was once NAME.tmpPID: a link planted under that name made
// the rewrite write through it. Now the name cannot be guessed and is created exclusively.
TEST_F(FileOpsInDir, PlantedTemporaryLinkIsNeverFollowed) {
  std::filesystem::create_directory("outside");
  WriteFileBytes("outside/target", "precious");
  const std::string planted = "T.PAR.tmp" + std::to_string(::getpid());
  std::filesystem::create_symlink("outside/target", planted);
  WriteFileBytes("T.PAR", "old");
  ReplaceFile("T.PAR", "new", "rp");
  EXPECT_EQ(ReadFileBytes("T.PAR"), "new");
  EXPECT_FALSE(std::filesystem::is_symlink("T.PAR"));
  EXPECT_EQ(ReadFileBytes("outside/target"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
}

TEST_F(FileOpsInDir, ReadOnlyDirectoryIsRefusedAtOnce) {
  EXPECT_EQ(FailureOf([] { RequireWritableDirectory("start-up"); }).code, -1);
  if (::geteuid() == 0)
    GTEST_SKIP() << "root writes into read-only directories (the e2e "
                    "tests use a read-only mount instead)";
  std::filesystem::permissions(
      ".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  FatalError e = FailureOf([] { RequireWritableDirectory("start-up"); });
  EXPECT_EQ(e.code, kErrorAccessDenied);
  EXPECT_EQ(e.place, "start-up: this directory cannot be written");
}

TEST_F(FileOpsInDir, ReplaceFileSwapsContentsAndLeavesNoTemporary) {
  WriteFileBytes("T.PAR", "old contents that are longer");
  ReplaceFile("T.PAR", "new", "rp");
  EXPECT_EQ(ReadFileBytes("T.PAR"), "new");
  ReplaceFile("NEW.PAR", "", "rp");  // a missing file is created
  EXPECT_TRUE(FileExists("NEW.PAR"));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST_F(FileOpsInDir, FailedReplaceKeepsTheOldFileAndCleansUp) {
  // A directory in the way of the rename: the replace fails with 5 and removes its temporary.
  std::filesystem::create_directory("T.LOG");
  std::filesystem::create_directory("T.LOG/inside");
  EXPECT_EQ(FailureOf([] { ReplaceFile("T.LOG", "data", "rp"); }).code, 5);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(std::filesystem::is_directory("T.LOG/inside"));
}

}  // namespace
}  // namespace kal::platform
