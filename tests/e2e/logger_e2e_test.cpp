// The real binary in a real terminal: a new log, two contacts and the quit, then the files;
// letters from a UTF-8 keyboard in the header.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_clock.h"
#include "e2e/pty_harness.h"
#include "e2e/reliability_support.h"

namespace kal::e2e {
namespace {

constexpr int kTimeoutMs = 5000;

using reliability::ReadBytes;

bool WaitForFileSize(const std::filesystem::path& path, uint64_t size) {
  return reliability::WaitForSize(path, size, kTimeoutMs);
}

std::string Counted(size_t capacity, const std::string& text) {
  std::string s(1, static_cast<char>(text.size()));
  s += text;
  s.resize(capacity + 1, '\0');
  return s;
}

// A contact typed on a fresh line of band 80 in period 1 with both reports 59.
std::string Record(const std::string& number, const Stamp& stamp, const std::string& call,
                   const std::string& numberReceived, const std::string& district,
                   const std::string& multiplier) {
  return Counted(4, number) + Counted(6, stamp.date) + Counted(4, stamp.time) + Counted(14, call) +
         Counted(2, "80") + Counted(3, "59") + Counted(3, "59") + Counted(4, numberReceived) +
         Counted(2, district) + std::string(1, '\x02') + std::string(1, '\x01') +
         Counted(2, multiplier);
}

class LoggerE2e : public ::testing::Test {
 protected:
  reliability::ScratchDir dir;
  PtyHarness tmux;
};

TEST_F(LoggerE2e, TwoContactsOnANewLogThenQuit) {
  Launch launch{KALDERON_BINARY, {"test"}, {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}};
  launch.workingDir = dir.path().string();
  ASSERT_TRUE(tmux.Start(launch));

  ASSERT_TRUE(reliability::OpenNewLog(tmux, kTimeoutMs));

  Stamp before = StampNow();
  tmux.Send("yt1aa\r\r\r7\ryu\r");
  ASSERT_TRUE(WaitForFileSize(dir / "TEST.LOG", 56)) << tmux.ScreenText();
  tmux.Send("YT2BB\r\r\r12\rUC\r");
  ASSERT_TRUE(WaitForFileSize(dir / "TEST.LOG", 112)) << tmux.ScreenText();
  Stamp after = StampNow();
  ASSERT_TRUE(tmux.WaitForText("   3", kTimeoutMs)) << tmux.ScreenText();

  tmux.Send("\x1bx");  // Alt-X
  ASSERT_TRUE(tmux.WaitForText("Are you sure ?  (Y/N)", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("y");
  EXPECT_EQ(tmux.WaitForExit(kTimeoutMs), 0) << tmux.ScreenText();

  // The contacts were stamped at some moment between the two clock readings.
  std::string log = ReadBytes(dir / "TEST.LOG");
  bool matched = false;
  for (const Stamp& first : {before, after}) {
    for (const Stamp& second : {before, after}) {
      std::string expected = Record("   1", first, "YT1AA", "007", "YU", "YU") +
                             Record("   2", second, "YT2BB", "012", "UC", "UC");
      matched = matched || log == expected;
    }
  }
  EXPECT_TRUE(matched) << testing::PrintToString(log);

  std::vector<std::string> par;
  std::istringstream in(ReadBytes(dir / "TEST.PAR"));
  for (std::string line; std::getline(in, line);) {
    ASSERT_FALSE(line.empty() || line.back() != '\r') << "line " << par.size() + 1;
    line.pop_back();
    par.push_back(line);
  }
  ASSERT_EQ(par.size(), 9u);
  const std::vector<std::string> header = {"YU1ABC", "BC", "JOHN", "ADDR", "", "B"};
  for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(par[i], header[i]) << "line " << i + 1;
  EXPECT_FALSE(par[6].empty());
  EXPECT_EQ(par[6].find_first_not_of("0123456789"), std::string::npos) << par[6];
  EXPECT_EQ(par[7], "FALSE");
  EXPECT_EQ(par[8], "TRUE");
}

// Letters typed on a UTF-8 keyboard: each arrives whole, a letter that cp437 has is stored as
// its cp437 capital, one it lacks as its plain capital, and the Cabrillo export spells the
// cp437 letters in plain ASCII.
TEST_F(LoggerE2e, Utf8LettersInTheHeaderAreStoredAsCp437CapitalsAndExportedAsAscii) {
  Launch launch{KALDERON_BINARY, {"test"}, {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}}};
  launch.workingDir = dir.path().string();
  ASSERT_TRUE(tmux.Start(launch));
  ASSERT_TRUE(tmux.WaitForText("TEST.LOG  &  TEST.PAR", kTimeoutMs)) << tmux.ScreenText();

  tmux.Send("YU1ABC\rBC\r");
  tmux.Send(
      "\xC4\x8Cuk \xC5\xBD"
      "eljko M\xC3\xBC"
      "ller\r");  // Čuk Željko Müller
  tmux.Send(
      "\xC5\xA0"
      "etali\xC5\xA1"
      "te 1, \xC4\x90"
      "akovo\r");  // Šetalište 1, Đakovo
  tmux.Send("\rB\r");
  ASSERT_TRUE(tmux.WaitForText("Enter to accept", kTimeoutMs)) << tmux.ScreenText();
  tmux.Capture();
  EXPECT_NE(tmux.ScreenText().find("CUK ZELJKO MÜLLER"), std::string::npos) << tmux.ScreenText();
  EXPECT_NE(tmux.ScreenText().find("SETALISTE 1, DAKOVO"), std::string::npos) << tmux.ScreenText();
  tmux.Send("\r");
  ASSERT_TRUE(reliability::CloseWithEsc(tmux, "H E L P", kTimeoutMs));
  ASSERT_TRUE(reliability::CloseWithEsc(tmux, "TIME OK?", kTimeoutMs));

  tmux.Send("CABRILLO\r\r\r\r");  // the form's answers as offered
  ASSERT_TRUE(tmux.WaitForText("CABRILLO READY", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("\x1bx");  // Alt-X
  ASSERT_TRUE(tmux.WaitForText("Are you sure ?  (Y/N)", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("y");
  ASSERT_EQ(tmux.WaitForExit(kTimeoutMs), 0) << tmux.ScreenText();

  std::string par = ReadBytes(dir / "TEST.PAR");
  EXPECT_EQ(par.rfind("YU1ABC\r\nBC\r\nCUK ZELJKO M\x9A"
                      "LLER\r\nSETALISTE 1, DAKOVO\r\n\r\nB\r\n",
                      0),
            0u)
      << testing::PrintToString(par);
  std::string cabrillo = ReadBytes(dir / "TEST.CBR");
  EXPECT_NE(cabrillo.find("\r\nNAME: CUK ZELJKO MULLER\r\nADDRESS: SETALISTE 1, DAKOVO\r\n"),
            std::string::npos)
      << cabrillo;
}

// A saved contact's call corrected into that of a later contact on the same band and period:
// the notice line names the contact this makes a duplicate, as a band correction does.
TEST_F(LoggerE2e, ACallCorrectionNamesTheContactItMakesADuplicate) {
  Launch launch{KALDERON_BINARY, {"test"}, {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}};
  launch.workingDir = dir.path().string();
  ASSERT_TRUE(tmux.Start(launch));
  ASSERT_TRUE(reliability::OpenNewLog(tmux, kTimeoutMs));
  tmux.Send("s52cc\r\r\r1\rkb\r");
  ASSERT_TRUE(WaitForFileSize(dir / "TEST.LOG", 56)) << tmux.ScreenText();
  tmux.Send("s52bb\r\r\r2\rkb\r");
  ASSERT_TRUE(WaitForFileSize(dir / "TEST.LOG", 112)) << tmux.ScreenText();
  tmux.Send("\x1b[A\x1b[A");  // Up, Up: to QSO 1
  ASSERT_TRUE(tmux.WaitForText("S52CC", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send(
      "\x1b[F\x7f\x7f"
      "bb\r");  // End, two Backspaces: S52BB
  EXPECT_TRUE(tmux.WaitForText("QSO 2 S52BB IS NOW A DUPE", kTimeoutMs)) << tmux.ScreenText();
}

}  // namespace
}  // namespace kal::e2e
