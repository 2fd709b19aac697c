#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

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

TEST_F(FileOpsInDir, FullDiskIsError101) {
  std::filesystem::create_symlink("/dev/full", "FULL.LOG");
  FatalError e = FailureOf([] { WriteAt("FULL.LOG", 0, "record", "WriteQso"); });
  EXPECT_EQ(e.code, 101);
  EXPECT_EQ(e.place, "WriteQso");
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
