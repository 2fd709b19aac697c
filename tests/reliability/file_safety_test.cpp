// What the program does with files beyond saving them: it reports a device that is full,
// creates files with the user's umask and never writable by others, and only in the current
// directory under names it forms itself from a log name that cannot name another path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "control/app.h"
#include "control/startup.h"
#include "core/contest_header.h"
#include "platform/files/file_ops.h"
#include "test_support.h"

namespace kal {
namespace {

namespace fs = std::filesystem;

TEST(FileSafety, ADeviceIsNeverWrittenAsAFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    platform::WriteAt("/dev/full", 0, std::string(56, 'x'), "test");
    ADD_FAILURE() << "the device was written";
  } catch (const platform::FatalError& error) {
    EXPECT_EQ(error.code, platform::kErrorAccessDenied);
    EXPECT_EQ(platform::FatalReportLine(error),
              "Runtime error 005 at test: /dev/full is a device.");
  }
}

void WriteParameterFile(const std::string& name) {
  core::ParameterValues values;
  values.header.ownCall.assign("YU1ABC");
  values.header.ownDistrict.assign("BC");
  values.dbaseOn = true;
  test::WriteFileBytes(name, core::ParameterFileText(values));
}

// A run that writes every kind of file: a contact, the print file, the ADIF file, and the
// rewrites at quit (parameter file, log, CALLS.DAT).
void RunWritingEverything(const std::optional<std::string>& name, std::string_view typed = "") {
  test::TestApp t;
  t.terminal.Type(typed).Press(platform::kKeyEsc).Press(platform::kKeyEsc);
  t.terminal.Type("YU2AA\r\r\r5\rAD\r");
  t.terminal.Type("PRINTLOG\rRIG\rANTENNA\r100\r45\r").Type("ADIF\r");
  t.terminal.Press(platform::key::kAltX).Type("Y");
  try {
    control::RunLogger(t.app, name);
    ADD_FAILURE() << "RunLogger returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
  } catch (const platform::ScriptExhausted&) {
    ADD_FAILURE() << "the run did not reach its quit";
  }
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

class FileSafetyTest : public test::InTempDir {
 protected:
  void SetUp() override {
    test::InTempDir::SetUp();
    fs::create_directory("work");
    fs::current_path("work");
  }
};

TEST_F(FileSafetyTest, FilesFollowTheUmaskAndAreNeverWritableByOthers) {
  struct Case {
    mode_t umask;
    unsigned expected;  // the permission bits of every file the program made
  } cases[] = {{000, 0664}, {022, 0644}, {077, 0600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umask);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
    WriteParameterFile("TEST.PAR");
    mode_t previous = ::umask(c.umask);
    RunWritingEverything("TEST");
    ::umask(previous);
    EXPECT_EQ(Listing("."), (std::set<std::string>{"CALLS.DAT", "TEST.ADI", "TEST.FIL", "TEST.LCK",
                                                   "TEST.LOG", "TEST.LRN", "TEST.PAR"}));
    for (const auto& entry : fs::directory_iterator(".")) {
      struct stat info {};
      ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, c.expected) << entry.path();
    }
  }
}

TEST_F(FileSafetyTest, LogNamesThatNameAnotherPathAreRefused) {
  // On the command line the name is refused and asked for; at the prompt every name with a
  // path in it is refused until a plain one comes.
  WriteParameterFile("GOOD.PAR");
  RunWritingEverything("../EVIL", "../x\r..\ra/b\r/tmp/x\r.\\x\rGOOD\r");
  EXPECT_EQ(Listing("."), (std::set<std::string>{"CALLS.DAT", "GOOD.ADI", "GOOD.FIL", "GOOD.LCK",
                                                 "GOOD.LOG", "GOOD.LRN", "GOOD.PAR"}));
  EXPECT_EQ(Listing(".."), std::set<std::string>{"work"});
  for (std::string_view name :
       {"../EVIL", "..", "a/b", "/tmp", ".", "A.B", "X:Y", "", "NINECHARS"}) {
    EXPECT_FALSE(control::IsValidLogName(name)) << name;
  }
  EXPECT_TRUE(control::IsValidLogName("GOOD"));
}

}  // namespace
}  // namespace kal
