// Every end of a run on the headless terminal: the quit, a stop from outside (a signal or the
// terminal gone) and a fatal error, each with its outcome and what is on disk afterwards.
#include "control/run_end.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <string>

#include "control/app.h"
#include "core/contest_header.h"
#include "platform/files/file_ops.h"
#include "test_support.h"

namespace kal::control {
namespace {

namespace fs = std::filesystem;
using platform::kKeyEsc;
namespace key = platform::key;

constexpr std::string_view kHeaderForm = "YU1ABC\rBC\rJOHN\rADDR\r\rB\r\r";

std::map<std::string, std::string> Files() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(".")) {
    files[entry.path().filename()] = test::ReadFileBytes(entry.path());
  }
  return files;
}

class RunEndTest : public test::InTempDir {
 protected:
  // A log of two contacts, DBASE on: the first run makes it and quits.
  void SetUp() override {
    test::InTempDir::SetUp();
    test::TestApp t;
    t.app.freeMemory = 1'000'000;
    t.terminal.Type(kHeaderForm).Press(kKeyEsc).Press(kKeyEsc).Type("DBASE\r");
    t.terminal.Type("YU1AA\r\r\r1\rAD\r").Type("YU2BB\r\r\r2\rUC\r");
    t.terminal.Press(key::kAltX).Type("Y");
    ASSERT_EQ(RunToEnd(t.app, "TEST").exitCode, 0);
    saved = Files();
  }
  // A second run that corrects contact 1 (invalid mark), switches CHK, learns a call with a
  // new contact and types half of another; then the given ending.
  RunOutcome CorrectThen(const std::function<void(platform::HeadlessTerminal&)>& ending) {
    test::TestApp t;
    t.app.freeMemory = 1'000'000;
    t.terminal.Press(kKeyEsc).Press(kKeyEsc).Type("CHK\r").Type("YU3CC\r\r\r3\rAD\r");
    t.terminal.Press(key::kUp).Press(key::kUp).Press(key::kUp).Press(key::kAltF8);
    t.terminal.Press(key::kDown).Press(key::kDown).Press(key::kDown).Type("YU9HAL");
    ending(t.terminal);
    RunOutcome outcome = RunToEnd(t.app, "TEST");
    EXPECT_FALSE(t.app.logLock.Held()) << "the lock outlived the run";
    return outcome;
  }
  std::map<std::string, std::string> saved;
};

// Y in either case and Enter answer the quit question: the run ends, the contact saved.
TEST_F(RunEndTest, YInEitherCaseAndEnterQuit) {
  for (platform::KeyCode answer :
       {platform::KeyCode{'y'}, platform::KeyCode{'Y'}, platform::kKeyEnter}) {
    SCOPED_TRACE(answer);
    test::TestApp t;
    t.app.freeMemory = 1'000'000;
    t.terminal.Press(kKeyEsc).Press(kKeyEsc).Type("YU3CC\r\r\r3\rAD\r");
    t.terminal.Press(key::kAltX).Press(answer);
    const uint64_t before = std::filesystem::file_size("TEST.LOG");
    EXPECT_EQ(RunToEnd(t.app, "TEST").exitCode, 0);
    EXPECT_EQ(std::filesystem::file_size("TEST.LOG"), before + 56);
  }
}

// A stop saves exactly what the quit saves: the same bytes in every file.
TEST_F(RunEndTest, StopSavesWhatTheQuitSaves) {
  RunOutcome quit = CorrectThen([](auto& keys) { keys.Press(key::kAltX).Type("Y"); });
  EXPECT_EQ(quit.exitCode, 0);
  EXPECT_EQ(quit.signalNumber, 0);
  const auto afterQuit = Files();
  const std::string log = afterQuit.at("TEST.LOG");
  ASSERT_EQ(log.size(), 3 * 56u);
  EXPECT_EQ(log.substr(48, 3), "\x02\xFE\xFE");  // contact 1 marked invalid
  EXPECT_EQ(log.find("YU9HAL"), std::string::npos);
  EXPECT_NE(afterQuit.at("CALLS.DAT").find("YU3CC"), std::string::npos);
  EXPECT_NE(afterQuit.at("TEST.PAR"), saved.at("TEST.PAR"));

  for (int signalNumber : {SIGHUP, SIGTERM, SIGQUIT, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    for (const auto& [name, bytes] : saved) test::WriteFileBytes(name, bytes);
    RunOutcome stop = CorrectThen([&](auto& keys) { keys.Stop(signalNumber); });
    EXPECT_EQ(stop.exitCode, 128 + signalNumber);
    EXPECT_EQ(stop.signalNumber, signalNumber);
    EXPECT_EQ(stop.report, "");
    EXPECT_EQ(Files(), afterQuit);
  }
}

// Asked to stop in the middle of the quit question, the run saves as well.
TEST_F(RunEndTest, StopAtTheQuitQuestionSaves) {
  RunOutcome stop = CorrectThen([](auto& keys) { keys.Press(key::kAltX).Stop(SIGHUP); });
  EXPECT_EQ(stop.exitCode, 129);
  EXPECT_EQ(Files().at("TEST.LOG").substr(48, 3), "\x02\xFE\xFE");
}

// Before start-up has read the files there is nothing to save, and a rewrite then would
// empty the log: a stop at the name prompt or in the header form of a new log writes nothing.
TEST_F(RunEndTest, StopBeforeTheFilesAreReadWritesNothing) {
  struct Case {
    const char* where;
    std::optional<std::string> name;
    std::string keys;
  } cases[] = {{"name prompt", std::nullopt, "TES"}, {"header form", "NEW", "YU1ABC\rB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    test::TestApp t;
    t.app.freeMemory = 1'000'000;
    t.terminal.Type(c.keys).Stop(SIGHUP);
    RunOutcome stop = RunToEnd(t.app, c.name);
    EXPECT_EQ(stop.exitCode, 129);
    EXPECT_EQ(stop.signalNumber, SIGHUP);
    auto files = Files();
    files.erase("NEW.LCK");
    EXPECT_EQ(files, saved);
  }
}

TEST_F(RunEndTest, FatalErrorEndsWithItsReport) {
  fs::remove("TEST.LOG");
  fs::create_directory("TEST.LOG");
  test::TestApp t;
  RunOutcome end = RunToEnd(t.app, "TEST");
  EXPECT_EQ(end.exitCode, 5);
  EXPECT_EQ(end.signalNumber, 0);
  EXPECT_EQ(end.report, "Runtime error 005 at start-up: TEST.LOG is a directory.");
}

}  // namespace
}  // namespace kal::control
