// RATE, Alt-R, CHECKLOG and the CABRILLO form on the real binary in a real terminal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/pty_harness.h"
#include "e2e/reliability_support.h"

namespace kal::e2e {
namespace {

constexpr int kTimeoutMs = 5000;

using reliability::ReadBytes;
using reliability::SizeOf;
using reliability::WaitUntil;

bool WaitForFileSize(const std::filesystem::path& path, uint64_t size) {
  return reliability::WaitForSize(path, size, kTimeoutMs);
}

// The parameter is the LANG value the program runs under. Members are destroyed in reverse order,
// so the terminal goes before the directory its program works in.
class ContestReportsE2e : public ::testing::TestWithParam<const char*> {
 protected:
  reliability::ScratchDir dir;
  PtyHarness tmux;
};

TEST_P(ContestReportsE2e, RateCheckLogAndTheCabrilloForm) {
  Launch launch{KALDERON_BINARY, {"test"}, {{"TERM", "tmux-256color"}, {"LANG", GetParam()}}};
  launch.workingDir = dir.path().string();
  ASSERT_TRUE(tmux.Start(launch));
  ASSERT_TRUE(reliability::OpenNewLog(tmux, kTimeoutMs));

  // One contact: the call, Enter on it and on both reports, the number received, the district. A
  // saved contact is a record of 56 bytes, so the log must reach 56 and, after the second contact,
  // 112.
  tmux.Send("yt1aa\r\r\r7\ryu\r");
  ASSERT_TRUE(WaitForFileSize(dir / "TEST.LOG", 56)) << tmux.ScreenText();
  tmux.Send("yt1ab\r\r\r8\ryu\r");
  ASSERT_TRUE(WaitForFileSize(dir / "TEST.LOG", 112)) << tmux.ScreenText();
  // Kept to show below that the rate reports and the log check leave the log's bytes alone.
  const std::string logBefore = ReadBytes(dir / "TEST.LOG");

  tmux.Send("\x1br");  // Alt-R
  ASSERT_TRUE(tmux.WaitForText("QSOs in the last 60 minutes :    2", kTimeoutMs))
      << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForText("Rate over the last  10 QSOs :   2 in", kTimeoutMs));
  // One hour, or two when the contacts fell on both sides of a full hour.
  EXPECT_TRUE(tmux.WaitForText("Up,Down,PgUp,PgDn scroll   Esc close", kTimeoutMs));
  ASSERT_TRUE(reliability::CloseWithEsc(tmux, " RATE ", kTimeoutMs));
  tmux.Send("RATE\r");
  ASSERT_TRUE(reliability::CloseWithEsc(tmux, "Best 60 minutes so far      :    2", kTimeoutMs));

  tmux.Send("CHECKLOG\r");
  // The two calls differ in their last letter alone, so the check names the second contact and
  // points back to the first.
  ASSERT_TRUE(
      tmux.WaitForText("QSO    2  YT1AB           one character from YT1AA (QSO 1)", kTimeoutMs))
      << tmux.ScreenText();
  tmux.Send("\r");
  ASSERT_TRUE(tmux.WaitForText("LOG CHECK -> TEST.CHK", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_NE(ReadBytes(dir / "TEST.CHK").find("one character from YT1AA (QSO 1)\r\n"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "TEST.LOG"), logBefore);

  tmux.Send("CABRILLO\r");
  ASSERT_TRUE(tmux.WaitForText("CATEGORY-POWER :", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("q\r");
  ASSERT_TRUE(tmux.WaitForText("OPERATORS      :  YU1ABC", kTimeoutMs)) << tmux.ScreenText();
  // Enter takes the offered operator; the next answer, `op`, is refused as an address.
  tmux.Send("\r");
  tmux.Send("op\r");
  ASSERT_TRUE(tmux.WaitForText("An e-mail address (or nothing)", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("op@example.si\r");  // typed over the refused text from its start
  ASSERT_TRUE(WaitUntil([&] { return SizeOf(dir / "TEST.CBR") > 0; }, kTimeoutMs))
      << tmux.ScreenText();
  std::string cabrillo = ReadBytes(dir / "TEST.CBR");
  // The CR LF on both sides makes the match a whole line, so `QRP` with more text behind it would
  // fail.
  EXPECT_NE(cabrillo.find("\r\nCATEGORY-POWER: QRP\r\n"), std::string::npos) << cabrillo;
  EXPECT_NE(cabrillo.find("\r\nOPERATORS: YU1ABC\r\n"), std::string::npos) << cabrillo;
  EXPECT_NE(cabrillo.find("\r\nEMAIL: OP@EXAMPLE.SI\r\n"), std::string::npos) << cabrillo;
  // The form's answers are kept in a file of their own, one a line, in capitals though typed in
  // small letters.
  EXPECT_EQ(ReadBytes(dir / "TEST.CBH"), "QRP\r\nYU1ABC\r\nOP@EXAMPLE.SI\r\n");

  tmux.Send("\x1bx");
  ASSERT_TRUE(tmux.WaitForText("Are you sure ?  (Y/N)", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("y");
  EXPECT_EQ(tmux.WaitForExit(kTimeoutMs), 0) << tmux.ScreenText();
}

// Two operators make the Cabrillo header MULTI-OP, and Alt-F refuses an impossible time with
// its note while the log file stays as it was.
TEST_P(ContestReportsE2e, MultiOpHeaderAndAnImpossibleTimeRefused) {
  Launch launch{KALDERON_BINARY, {"test"}, {{"TERM", "tmux-256color"}, {"LANG", GetParam()}}};
  launch.workingDir = dir.path().string();
  ASSERT_TRUE(tmux.Start(launch));
  ASSERT_TRUE(reliability::OpenNewLog(tmux, kTimeoutMs));
  tmux.Send("yt1aa\r\r\r7\ryu\r");
  ASSERT_TRUE(WaitForFileSize(dir / "TEST.LOG", 56)) << tmux.ScreenText();
  const std::string logBefore = ReadBytes(dir / "TEST.LOG");

  tmux.Send("CABRILLO\r");
  ASSERT_TRUE(tmux.WaitForText("OPERATORS      :  YU1ABC", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(tmux.WaitForText("CATEGORY-OP    :  SINGLE-OP", kTimeoutMs)) << tmux.ScreenText();
  // Enter passes the power field, six Backspaces take out the six characters of YU1ABC, and three
  // names go in. The third keeps its @ in the OPERATORS line.
  tmux.Send("\r\x7f\x7f\x7f\x7f\x7f\x7fyu1abc yu1abd @yt1zz\r");
  ASSERT_TRUE(tmux.WaitForText("CATEGORY-OP    :  MULTI-OP (from OPERATORS)", kTimeoutMs))
      << tmux.ScreenText();
  tmux.Send("\r");
  ASSERT_TRUE(WaitUntil([&] { return SizeOf(dir / "TEST.CBR") > 0; }, kTimeoutMs))
      << tmux.ScreenText();
  const std::string cabrillo = ReadBytes(dir / "TEST.CBR");
  // One search over both lines also checks that the transmitter line follows the operator line
  // directly.
  EXPECT_NE(cabrillo.find("\r\nCATEGORY-OPERATOR: MULTI-OP\r\nCATEGORY-TRANSMITTER: ONE\r\n"),
            std::string::npos)
      << cabrillo;
  EXPECT_NE(cabrillo.find("\r\nOPERATORS: YU1ABC YU1ABD @YT1ZZ\r\n"), std::string::npos)
      << cabrillo;
  ASSERT_TRUE(tmux.WaitForText("CABRILLO READY -> TEST.CBR", kTimeoutMs)) << tmux.ScreenText();

  tmux.Send("\x1b[A");  // Up: the saved contact
  // Alt is sent as Esc before the letter. The string is split because a hex escape takes in every
  // hex digit that follows: \x1bf would be one character, not Esc and f.
  tmux.Send(
      "\x1b"
      "f");  // Alt-F
  ASSERT_TRUE(tmux.WaitForText("TIME : ", kTimeoutMs)) << tmux.ScreenText();
  // Split for the same reason, since 9 is a hex digit. Four Backspaces clear the HHMM time; 99AA
  // is refused and stays in the box as typed.
  tmux.Send(
      "\x7f\x7f\x7f\x7f"
      "99AA\r");
  ASSERT_TRUE(tmux.WaitForText("No such time (HHMM)", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_TRUE(tmux.WaitForText("TIME : 99AA", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(reliability::CloseWithEsc(tmux, "No such time (HHMM)", kTimeoutMs));
  EXPECT_EQ(ReadBytes(dir / "TEST.LOG"), logBefore);

  tmux.Send("\x1bx");
  ASSERT_TRUE(tmux.WaitForText("Are you sure ?  (Y/N)", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("y");
  EXPECT_EQ(tmux.WaitForExit(kTimeoutMs), 0) << tmux.ScreenText();
  EXPECT_EQ(ReadBytes(dir / "TEST.LOG"), logBefore);  // the quit's rewrite: the same contact
}

// Both tests run once in each locale. The texts they look for are plain ASCII, so the same ones
// hold in either.
INSTANTIATE_TEST_SUITE_P(Locales, ContestReportsE2e, ::testing::Values("C.UTF-8", "C"));

}  // namespace
}  // namespace kal::e2e
