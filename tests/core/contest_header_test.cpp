/*
 * Checks the contest's parameter file by writing and reading real files in a temporary directory.
 * The file is nine lines: six header texts, the worked ticks and two switches. A failed read or
 * write ends the program with an error number, which the fixture's helpers turn into a value to
 * compare.
 */
#include "core/contest_header.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/file_ops.h"
#include "test_support.h"

namespace kal::core {
namespace {

class ParameterFileIo : public test::InTempDir {
 protected:
  static int ReadError() {
    return test::FatalErrorCode([] { ReadParameterFile("TEST.PAR"); });
  }
  static int WriteError() {
    return test::FatalErrorCode([] { WriteParameterFile({}, "TEST.PAR"); });
  }
};

TEST_F(ParameterFileIo, WritesTheValuesOverTheOldFile) {
  // The old text is longer than the new, so anything left of it would show behind the ninth line.
  test::WriteFileBytes("TEST.PAR", "OLD CONTENTS THAT ARE LONGER THAN THE NEW ONES\r\n");
  ParameterValues values;
  values.header.ownCall.assign("S59ABC");
  values.header.category.assign("B");
  values.workedTicks = 12345;
  values.dbaseOn = true;
  values.chkOn = false;
  WriteParameterFile(values, "TEST.PAR");
  EXPECT_EQ(test::ReadFileBytes("TEST.PAR"),
            "S59ABC\r\n\r\n\r\n\r\n\r\nB\r\n12345\r\nTRUE\r\nFALSE\r\n");
  const ParameterValues back = ReadParameterFile("TEST.PAR");
  EXPECT_EQ(back.header.ownCall, "S59ABC");
  EXPECT_EQ(back.workedTicks, 12345);
  EXPECT_TRUE(back.dbaseOn);
  EXPECT_FALSE(back.chkOn);
}

// A 1 GB NAME.PAR was read whole (3.5 s, 1 GB of memory) and the run started on it; now its
// first 4 KB are read, which hold the nine lines, and the values tell it was cut short.
TEST_F(ParameterFileIo, OnlyTheStartOfAHugeFileIsRead) {
  const std::string lines = "S59ABC\r\nLJ\r\n\r\n\r\n\r\nB\r\n77\r\nTRUE\r\nFALSE\r\n";
  test::WriteFileBytes("TEST.PAR", lines);
  EXPECT_FALSE(ReadParameterFile("TEST.PAR").cutShort);
  // Padded to exactly the limit, the file still counts as whole; cutShort begins only beyond it.
  test::WriteFileBytes("TEST.PAR", lines + std::string(kMaxParameterFileBytes - lines.size(), ' '));
  EXPECT_FALSE(ReadParameterFile("TEST.PAR").cutShort);
  // Growing the file keeps the lines at its start and fills the rest with zeros.
  std::filesystem::resize_file("TEST.PAR", uint64_t{1} << 30);
  const ParameterValues values = ReadParameterFile("TEST.PAR");
  EXPECT_TRUE(values.cutShort);
  EXPECT_EQ(values.header.ownCall, "S59ABC");
  EXPECT_EQ(values.workedTicks, 77);
  EXPECT_TRUE(values.dbaseOn);
  EXPECT_FALSE(values.chkOn);
}

TEST_F(ParameterFileIo, FailuresEndWithTheirErrorNumbers) {
  EXPECT_EQ(ReadError(), platform::kErrorFileNotFound);
  // The seventh line has to be a number, so "lots" fails there.
  test::WriteFileBytes("TEST.PAR", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nlots\r\n");
  EXPECT_EQ(ReadError(), platform::kErrorInvalidNumber);
  std::filesystem::remove("TEST.PAR");
  // A directory of that name cannot be replaced by a file, whoever runs the test, so this case
  // needs no check for root.
  std::filesystem::create_directory("TEST.PAR");
  EXPECT_EQ(WriteError(), platform::kErrorAccessDenied);
}

TEST_F(ParameterFileIo, ReadOnlyDirectoryRefusesTheRewrite) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: permissions are not enforced";
  test::WriteFileBytes("TEST.PAR", "KEPT\r\n");
  // The directory loses its write permission but the file does not. The refusal therefore comes
  // from making or renaming a file there, and the old contents stay.
  std::filesystem::permissions(
      dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(WriteError(), platform::kErrorAccessDenied);
  EXPECT_EQ(test::ReadFileBytes("TEST.PAR"), "KEPT\r\n");
}

}  // namespace
}  // namespace kal::core
