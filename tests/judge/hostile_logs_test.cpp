// What sponsors receive besides clean logs: other programs' dialects, hand edits, wrong line
// ends, binary junk, a huge file, two logs of one call. Each gets a finding or a refusal that
// names the file, and the other logs are judged all the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "judge/judge_fixture.h"

namespace kal::test {
namespace {

// A two-station log: the header, then the QSO lines, with the given line end.
std::string Log(const std::string& call, const std::vector<std::string>& qsos,
                const std::string& end = "\r\n") {
  std::string text = "START-OF-LOG: 3.0" + end + "CALLSIGN: " + call + end +
                     "CATEGORY-OPERATOR: SINGLE-OP" + end + "X-CATEGORY: A" + end;
  for (const std::string& q : qsos) text += q + end;
  return text + "END-OF-LOG:" + end;
}

const std::string kAtoB = "QSO: 3650 PH 2026-12-26 1410 S51AA 59 001 BG S52BB 59 001 NS";
const std::string kBtoA = "QSO: 3650 PH 2026-12-26 1411 S52BB 59 001 NS S51AA 59 001 BG";

using HostileLogsTest = JudgeTest;

TEST_F(HostileLogsTest, FilesThatAreNoLogAreRefusedByName) {
  WriteLog("a.log", Log("S51AA", {kAtoB}));
  WriteLog("b.log", Log("S52BB", {kBtoA}));
  WriteLog("junk.bin", std::string("\x7f"
                                   "ELF\x02\x01\x01\0\0\0",
                                   10) +
                           std::string(5000, '\xff'));
  WriteLog("notes.txt", "Dear sponsor,\nplease find my log attached.\n");
  WriteLog("empty.log", "");
  WriteLog("nocall.log", "START-OF-LOG: 3.0\nQSO: " + kAtoB.substr(5) + "\nEND-OF-LOG:\n");
  WriteLog("again.log", Log("S51AA/P", {kAtoB}));  // a second log of S51AA
  WriteLog("badcall.log", Log("HELLO", {kAtoB}));
  ASSERT_EQ(::mkfifo((dir / "LOGS" / "pipe").c_str(), 0600), 0);
  // 2 GB without the disk: a sparse file.
  {
    const int fd = ::open((dir / "LOGS" / "huge.log").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 2'000'000'000), 0);
    ::close(fd);
  }
  const judge::JudgeOutcome outcome = Judge();
  EXPECT_EQ(outcome.judged, 2);
  const std::string logs = (dir / "LOGS").string() + "/";
  std::vector<std::string> expected = {
      logs + "again.log: a second log of S51AA (the first is " + logs + "a.log), not judged",
      logs + "badcall.log: CALLSIGN HELLO is no call",
      logs + "empty.log: no START-OF-LOG line, not a Cabrillo log",
      logs + "huge.log: 2000000000 bytes, more than the 67108864 a log may have",
      logs + "junk.bin: binary data, not a Cabrillo log",
      logs + "nocall.log: no CALLSIGN line",
      logs + "notes.txt: no START-OF-LOG line, not a Cabrillo log",
      logs + "pipe is a FIFO",
  };
  EXPECT_EQ(outcome.refusals, expected);
  std::string listed;
  for (const std::string& line : expected) listed += line + "\n";
  EXPECT_EQ(ReadFileBytes(dir / "OUT" / "refused.txt"), listed);
  EXPECT_TRUE(Findings().empty());
}

// Every line end, a byte-order mark, tabs, lower-case tags, blank lines, SSB for PH and a
// transmitter column read alike; broken lines are BAD-LINE with their reason.
TEST_F(HostileLogsTest, DialectsReadAndBrokenLinesAreFindings) {
  WriteLog("a.log",
           "\xEF\xBB\xBFstart-of-log: 3.0\rcallsign: s51aa\r\r" + kAtoB + "\r" +
               "qso:\t7080\tSSB\t2026-12-26\t1530\tS51AA\t59\t002\tBG\tS52BB\t59\t002\tNS\t1\r"
               "END-OF-LOG:\r");
  WriteLog("b.log", Log("S52BB",
                        {kBtoA, "QSO: 7080 PH 2026-12-26 1531 S52BB 59 002 NS S51AA 59 002 BG",
                         "QSO: 14200 PH 2026-12-26 1532 S52BB 59 003 NS S53CC 59 001 KG",
                         "QSO: 3650 CW 2026-12-26 1533 S52BB 59 004 NS S53CC 59 002 KG",
                         "QSO: 3650 PH 26-12-2026 1534 S52BB 59 005 NS S53CC 59 003 KG",
                         "QSO: 3650 PH 2026-12-26 2460 S52BB 59 006 NS S53CC 59 004 KG",
                         "QSO: 3650 PH 2026-12-26 1535 S52BB 59 007 NS S53CC 59",
                         "QSO: 3650 PH 2026-12-26 1536 S52BB 59 008 NS ??? 59 005 KG",
                         "QSO: 3650 PH 2026-12-26 1537 S59XX 59 009 NS S53CC 59 006 KG",
                         std::string("QSO: 3650 PH 2026-12-26 1538 S52BB 59 010 NS S53\x01"
                                     "CC 59 1 KG"),
                         "this line has no tag"},
                        "\n"));
  Judge();
  const std::vector<TrueFinding> expected = {
      {"S52BB", 7, "BAD-LINE"},  {"S52BB", 8, "BAD-LINE"},  {"S52BB", 9, "BAD-LINE"},
      {"S52BB", 10, "BAD-LINE"}, {"S52BB", 11, "BAD-LINE"}, {"S52BB", 12, "BAD-LINE"},
      {"S52BB", 13, "BAD-LINE"}, {"S52BB", 14, "BAD-LINE"}, {"S52BB", 15, "BAD-LINE"}};
  EXPECT_EQ(Findings(), expected);
  EXPECT_EQ(Detail("S52BB", 7), "14200 kHz is on no band of the contest");
  EXPECT_EQ(Detail("S52BB", 8), "mode CW is not the contest's (PH)");
  EXPECT_EQ(Detail("S52BB", 9), "date 26-12-2026 is no date (YYYY-MM-DD)");
  EXPECT_EQ(Detail("S52BB", 10), "time 2460 is no time (HHMM)");
  EXPECT_EQ(Detail("S52BB", 11), "too few fields (10 of 12)");
  EXPECT_EQ(Detail("S52BB", 12), "call ??? is no call");
  EXPECT_EQ(Detail("S52BB", 13), "sent call S59XX is not the log's S52BB");
  EXPECT_EQ(Detail("S52BB", 14), "the line holds control bytes");
  EXPECT_EQ(Detail("S52BB", 15), "a line without a tag");
  // Both contacts of the two logs confirmed: 4 points each, one multiplier on each band.
  const auto results = Results();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results.at("S51AA")[4], "4");
  EXPECT_EQ(results.at("S51AA")[6], "8");
  EXPECT_EQ(results.at("S52BB")[6], "8");
}

// The rules of one contact, case by case: what each log holds and what each side's line gets.
TEST_F(HostileLogsTest, EachRuleOnOneContact) {
  struct Case {
    const char* what;
    std::vector<std::string> a, b;  // S51AA's and S52BB's QSO lines (after "QSO: ")
    std::string findingA, findingB;
  };
  const std::string a = "3650 PH 2026-12-26 1410 S51AA 59 001 BG ";
  const std::string b = "3650 PH 2026-12-26 1412 S52BB 59 007 NS ";
  const std::vector<Case> cases = {
      {"confirmed", {a + "S52BB 59 7 NS"}, {b + "S51AA 59 001 BG"}, "", ""},
      {"times beyond the window",
       {a + "S52BB 59 007 NS"},
       {"3650 PH 2026-12-26 1416 S52BB 59 007 NS S51AA 59 001 BG"},
       "NIL",
       "NIL"},
      {"another band",
       {a + "S52BB 59 007 NS"},
       {"7080 PH 2026-12-26 1412 S52BB 59 007 NS S51AA 59 001 BG"},
       "NIL",
       "NIL"},
      {"serial copied wrong",
       {a + "S52BB 59 008 NS"},
       {b + "S51AA 59 001 BG"},
       "BUSTED-EXCHANGE",
       ""},
      {"district copied wrong",
       {a + "S52BB 59 007 KG"},
       {b + "S51AA 59 001 BG"},
       "BUSTED-EXCHANGE",
       ""},
      {"call copied wrong", {a + "S52BD 59 007 NS"}, {b + "S51AA 59 001 BG"}, "BUSTED-CALL", ""},
      {"in one log only", {a + "S52BB 59 007 NS"}, {}, "NIL", ""},
      {"a call in no other log", {a + "S59ZZZ 59 003 KG"}, {}, "UNIQUE", ""},
      {"worked twice",
       {a + "S52BB 59 007 NS", "3650 PH 2026-12-26 1430 S51AA 59 002 BG S52BB 59 009 NS"},
       {b + "S51AA 59 001 BG", "3650 PH 2026-12-26 1431 S52BB 59 009 NS S51AA 59 002 BG"},
       "DUPE",
       "DUPE"},
      {"after the end",
       {"3650 PH 2026-12-26 1702 S51AA 59 001 BG S52BB 59 007 NS"},
       {"3650 PH 2026-12-26 1702 S52BB 59 007 NS S51AA 59 001 BG"},
       "OUT-OF-PERIOD",
       "OUT-OF-PERIOD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "LOGS");
    std::filesystem::create_directory(dir / "LOGS");
    std::vector<std::string> la, lb;
    for (const std::string& q : c.a) la.push_back("QSO: " + q);
    for (const std::string& q : c.b) lb.push_back("QSO: " + q);
    WriteLog("a.log", Log("S51AA", la));
    WriteLog("b.log", Log("S52BB", lb));
    Judge();
    std::vector<TrueFinding> expected;
    const int last = c.a.size() > 1 ? 6 : 5;  // the line the finding is on
    if (!c.findingA.empty()) expected.push_back({"S51AA", last, c.findingA});
    if (!c.findingB.empty()) expected.push_back({"S52BB", last, c.findingB});
    EXPECT_EQ(Findings(), expected);
  }
}

TEST_F(HostileLogsTest, TheDetailsGiveTheEvidence) {
  WriteLog("a.log", Log("S51AA", {"QSO: 3650 PH 2026-12-26 1410 S51AA 59 001 BG S52BD 59 007 NS",
                                  "QSO: 7080 PH 2026-12-26 1420 S51AA 59 002 BG S52BB 59 008 KG"}));
  WriteLog("b.log", Log("S52BB", {"QSO: 3650 PH 2026-12-26 1411 S52BB 59 007 NS S51AA 59 001 BG",
                                  "QSO: 7080 PH 2026-12-26 1420 S52BB 59 008 NS S51AA 59 002 BG"}));
  Judge();
  EXPECT_EQ(Detail("S51AA", 5), "most likely S52BB (S52BB line 5)");
  EXPECT_EQ(Detail("S51AA", 6), "sent 008 NS (S52BB line 6)");
  const std::string report = ReadFileBytes(dir / "OUT" / "S51AA.txt");
  EXPECT_NE(report.find("Line 5: BUSTED-CALL, most likely S52BB (S52BB line 5)\n"
                        "  yours          line    5: QSO: 3650 PH 2026-12-26 1410 S51AA 59 001 "
                        "BG S52BD 59 007 NS\n"
                        "  S52BB          line    5: QSO: 3650 PH 2026-12-26 1411 S52BB 59 007 "
                        "NS S51AA 59 001 BG\n  removed\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Final score:     0 (0 contacts, 0 points, 0 multipliers)"),
            std::string::npos)
      << report;
  // The station that copied right keeps its contact.
  EXPECT_EQ(Results().at("S52BB")[3], "2");
}

// A hand-made flood: thousands of copies of one contact in each log, one side's call busted.
// Each search for the busted call's station looks at a few of the other log's lines only,
// so this takes as long as the lines, not their square.
TEST_F(HostileLogsTest, AFloodOfOneContactIsJudgedLineByLine) {
  constexpr int kCopies = 20000;
  std::vector<std::string> a(kCopies,
                             "QSO: 3650 PH 2026-12-26 1410 S51AA 59 001 BG S52BD 59 001 NS");
  std::vector<std::string> b(kCopies, kBtoA);
  WriteLog("a.log", Log("S51AA", a));
  WriteLog("b.log", Log("S52BB", b));
  Judge();
  std::map<std::pair<std::string, std::string>, int> counts;
  for (const TrueFinding& f : Findings()) ++counts[{f.call, f.finding}];
  const std::map<std::pair<std::string, std::string>, int> expected = {
      {{"S51AA", "BUSTED-CALL"}, 1},
      {{"S51AA", "DUPE"}, kCopies - 1},
      {{"S52BB", "DUPE"}, kCopies - 1}};
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(Detail("S51AA", 5), "most likely S52BB (S52BB line 5)");
}

}  // namespace
}  // namespace kal::test
