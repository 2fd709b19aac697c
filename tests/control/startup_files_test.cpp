// Start-up on log files that need a word with the operator: files shared with a backup
// (hard links), on the headless terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "control/app.h"
#include "control/startup.h"
#include "core/contest_header.h"
#include "platform/files/file_ops.h"
#include "platform/terminal/keys.h"
#include "test_support.h"

namespace kal::control {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScreenText;

// A saved contact's 56 bytes (call at offset 17 as a counted string).
std::string StoredContact(int number, const std::string& call) {
  std::string bytes(56, '\0');
  const std::string n = core::RightAligned(number, 4);
  bytes[0] = 4;
  bytes.replace(1, 4, n);
  bytes[17] = static_cast<char>(call.size());
  bytes.replace(18, call.size(), call);
  bytes[32] = 2;
  bytes.replace(33, 2, "80");
  bytes[48] = 2;
  bytes.replace(49, 2, "AD");
  bytes[52] = 1;
  return bytes;
}

void WriteParameterFileFor(const std::string& name) {
  core::ParameterValues values;
  values.header.ownCall.assign("YU1ABC");
  values.header.ownDistrict.assign("BC");
  values.header.category.assign("B");
  test::WriteFileBytes(name + ".PAR", core::ParameterFileText(values));
}

struct StartRun {
  test::TestApp t;
  App& app = t.app;
  platform::HeadlessTerminal& keys = t.terminal;
  std::optional<platform::FatalError> fatal;

  StartRun() { app.freeMemory = 1'000'000; }
  // Runs until the script is out (true) or the run stops with the fatal report (kept).
  bool Start() {
    struct EndOfRun {
      App& app;
      ~EndOfRun() { app.logLock.Release(); }
    } endOfRun{app};
    try {
      RunLogger(app, "TEST");
    } catch (const platform::ScriptExhausted&) {
      return true;
    } catch (const platform::FatalError& error) {
      fatal = error;
    }
    return false;
  }
};

class StartupFilesTest : public test::InTempDir {
 protected:
  // TEST.LOG and CALLS.DAT shared with backup/ as cp -al leaves them.
  void MakeBackup() {
    WriteParameterFileFor("TEST");
    test::WriteFileBytes("TEST.LOG", StoredContact(1, "YU1AA") + StoredContact(2, "YU1AB"));
    test::WriteFileBytes("CALLS.DAT", "YU1AA   AD\r\n");
    test::WriteFileBytes("TEST.FRQ", std::string(48, '\x01'));
    fs::create_directory("backup");
    fs::create_hard_link("TEST.LOG", "backup/TEST.LOG");
    fs::create_hard_link("TEST.FRQ", "backup/TEST.FRQ");
    fs::create_hard_link("CALLS.DAT", "backup/CALLS.DAT");
    fs::create_hard_link("CALLS.DAT", "backup/CALLS2.DAT");
  }
};

// The operator is told which files are shared and why it matters, and nothing is written
// while the question waits; keys other than the answers (letters, extended keys) are passed
// over.
TEST_F(StartupFilesTest, FilesSharedWithABackupAreNamedAndNothingWrittenWhileAsked) {
  MakeBackup();
  StartRun run;
  run.keys.Type("x").Press(platform::key::kDown).Type(" ");
  ASSERT_TRUE(run.Start());
  const std::string screen = ScreenText(run.app);
  for (const char* shown :
       {"These files of the log have other names too", "cp -al", "TEST.LOG      2 names",
        "CALLS.DAT     3 names", "TEST.FRQ      2 names", "Enter  go on with private copies",
        "Esc    stop here"}) {
    EXPECT_NE(screen.find(shown), std::string::npos) << shown << "\n" << screen;
  }
  EXPECT_EQ(screen.find("TEST.PAR "), std::string::npos) << screen;
  EXPECT_EQ(platform::NameCount("TEST.LOG"), 2u);
  EXPECT_EQ(platform::NameCount("CALLS.DAT"), 3u);
}

// Enter: each shared file gets a copy of its own, the run opens on the same contacts, and
// the next contact reaches this log only; the backup keeps what it had.
TEST_F(StartupFilesTest, EnterGoesOnWithPrivateCopiesAndTheBackupKeepsWhatItHad) {
  MakeBackup();
  const std::string log = ReadFileBytes("TEST.LOG");
  StartRun run;
  run.keys.Press(platform::kKeyEnter).Press(platform::kKeyEsc).Press(platform::kKeyEsc);
  run.keys.Type("YU1AC\r\r\r5\rAD\r");
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(run.app.log.nextIndex, 4);
  EXPECT_EQ(platform::NameCount("TEST.LOG"), 1u);
  EXPECT_EQ(platform::NameCount("CALLS.DAT"), 1u);
  // Read, as a file of its own: the frequencies of the two contacts are known.
  EXPECT_EQ(platform::NameCount("TEST.FRQ"), 1u);
  EXPECT_EQ(ReadFileBytes("backup/TEST.FRQ"), std::string(48, '\x01'));
  EXPECT_EQ(ReadFileBytes("TEST.LOG").size(), 3 * 56u);
  EXPECT_EQ(ReadFileBytes("TEST.LOG").substr(0, 112), log);
  EXPECT_EQ(ReadFileBytes("backup/TEST.LOG"), log);
  EXPECT_EQ(ReadFileBytes("backup/CALLS.DAT"), "YU1AA   AD\r\n");
  EXPECT_EQ(platform::NameCount("backup/CALLS.DAT"), 2u);
}

// Each way to say no stops the run with the report that names the first shared file, and
// nothing changes.
TEST_F(StartupFilesTest, EscNOrCtrlCStopsWithTheReportAndChangesNothing) {
  for (platform::KeyCode no :
       {platform::kKeyEsc, platform::KeyCode{'n'}, platform::KeyCode{3}, platform::KeyCode{4}}) {
    SCOPED_TRACE(no);
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    MakeBackup();
    StartRun run;
    run.keys.Press(no);
    EXPECT_FALSE(run.Start());
    ASSERT_TRUE(run.fatal.has_value());
    EXPECT_EQ(run.fatal->code, platform::kErrorAccessDenied);
    EXPECT_EQ(run.fatal->place, "start-up: TEST.LOG is a hard link (2 names)");
    EXPECT_EQ(platform::NameCount("TEST.LOG"), 2u);
    EXPECT_EQ(platform::NameCount("CALLS.DAT"), 3u);
  }
}

// Blank or damaged records load as they are, and the start says how many there are and
// where (CHECKLOG lists them); a torn tail of zeros at the end is no contacts at all.
TEST_F(StartupFilesTest, BlankOrDamagedRecordsAreToldAtTheStart) {
  const std::string zero(56, '\0');
  const std::string ff(56, '\xFF');
  std::string many;
  for (int i = 0; i < 12; ++i) many += zero;
  struct Case {
    const char* name;
    std::string log;
    std::string notice;  // "" when none is shown
    int nextIndex;
  } cases[] = {
      {"one zero record", StoredContact(1, "YU1AA") + zero + StoredContact(3, "YU1AC"),
       "1 RECORD BLANK/DAMAGED: 2", 4},
      {"a zero and a 0xFF record", zero + ff + StoredContact(3, "YU1AC"),
       "2 RECORDS BLANK/DAMAGED: 1, 2", 4},
      {"too many to list", StoredContact(1, "YU1AA") + many + StoredContact(14, "YU1AN"),
       "12 RECORDS BLANK/DAMAGED FROM 2", 15},
      {"a torn tail only", StoredContact(1, "YU1AA") + std::string(4096, '\0'), "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteParameterFileFor("TEST");
    test::WriteFileBytes("TEST.LOG", c.log);
    StartRun run;
    run.keys.Press(platform::kKeyEsc).Press(platform::kKeyEsc);
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.app.log.nextIndex, c.nextIndex);
    const std::string screen = ScreenText(run.app);
    if (c.notice.empty()) {
      EXPECT_EQ(screen.find("BLANK/DAMAGED"), std::string::npos) << screen;
    } else {
      EXPECT_NE(screen.find(" " + c.notice + " "), std::string::npos) << screen;
    }
  }
}

// A NAME.PAR or CALLS.DAT far beyond what it can hold is read only at its start, and the start
// says so; such a CALLS.DAT is left as it is at the quit.
TEST_F(StartupFilesTest, FilesReadOnlyAtTheirStartAreToldAtTheStart) {
  core::ParameterValues values;
  values.header.ownCall.assign("YU1ABC");
  values.header.ownDistrict.assign("BC");
  values.header.category.assign("B");
  values.dbaseOn = true;
  struct Case {
    const char* name;
    std::uint64_t parSize, callsSize;
    const char* notice;
  } cases[] = {
      {"NAME.PAR of 1 GB", std::uint64_t{1} << 30, 12, " TEST.PAR OVER 4 KB: ITS START READ "},
      {"CALLS.DAT of 1 GB", 0, std::uint64_t{1} << 30, " CALLS.DAT OVER 1 MB: NOT SAVED "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFileBytes("TEST.PAR", core::ParameterFileText(values));
    if (c.parSize != 0) fs::resize_file("TEST.PAR", c.parSize);
    test::WriteFileBytes("CALLS.DAT", "YU1AA   AD\r\n");
    fs::resize_file("CALLS.DAT", c.callsSize);
    StartRun run;
    run.keys.Press(platform::kKeyEsc).Press(platform::kKeyEsc);
    ASSERT_TRUE(run.Start());
    const std::string screen = ScreenText(run.app);
    EXPECT_NE(screen.find(c.notice), std::string::npos) << screen;
    EXPECT_EQ(run.app.header.ownCall, "YU1ABC");
    EXPECT_TRUE(run.app.switches.dbaseOn);
  }
}

}  // namespace
}  // namespace kal::control
