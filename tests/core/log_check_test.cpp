#include "core/log_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kal::core {
namespace {

struct Contact {
  std::string call, district, serial;
};

ContestLog LogOf(const std::vector<Contact>& contacts) {
  ContestLog log;
  log.capacity = 1000;
  for (const Contact& c : contacts) {
    QsoRecord r;
    r.number.assign(RightAligned(static_cast<long long>(log.records.size()) + 1, 4));
    r.call.assign(c.call);
    r.district.assign(c.district);
    r.numberReceived.assign(c.serial);
    log.records.push_back(r);
  }
  log.nextIndex = static_cast<uint16_t>(contacts.size() + 1);
  return log;
}

const std::string kInvalid = "\xFE\xFE";

TEST(OneCharacterApart, ChangedAddedOrLeftOut) {
  struct Case {
    const char* a;
    const char* b;
    bool apart;
  };
  for (Case c : {Case{"S59ABC", "S59ABD", true}, Case{"S59ABC", "S59AB", true},
                 Case{"S59ABC", "S59XABC", true}, Case{"S59ABC", "59ABC", true},
                 Case{"S59ABC", "S59ABC", false}, Case{"S59ABC", "S59BAC", false},
                 Case{"S59ABC", "S59A", false}, Case{"S59ABC", "T59ABD", false},
                 Case{"A", "", true}, Case{"", "", false}}) {
    EXPECT_EQ(OneCharacterApart(c.a, c.b), c.apart) << c.a << " " << c.b;
    EXPECT_EQ(OneCharacterApart(c.b, c.a), c.apart) << c.b << " " << c.a;
  }
}

TEST(DatabaseCalls, TakeTheCallPartOfEachLine) {
  EXPECT_EQ(DatabaseCalls("S59ABC  LJ\r\nYU1AA   BG\n\r\nS51VERYLONG\r\nE7X"),
            (std::vector<std::string>{"S59ABC", "YU1AA", "S51VERYL", "E7X"}));
}

TEST(CheckLog, EachFindingNamesItsContact) {
  struct Case {
    const char* name;
    std::vector<Contact> log;
    std::vector<std::string> known;
    std::vector<std::string> lines;
  };
  const std::vector<std::string> known = {"S59ABC", "YU1AA", "E73Y"};
  const std::vector<Case> cases = {
      {"a clean log",
       {{"S59ABC", "LJ", "001"}, {"YU1AA", "BG", "010"}, {"S59ABC", "LJ", "002"}},
       known,
       {}},
      {"not in CALLS.DAT, logged twice",
       {{"S59ABC", "LJ", "001"}, {"OH2XYZ", "KB", "005"}, {"OH2XYZ", "KB", "006"}},
       known,
       {"QSO    2  OH2XYZ          not in CALLS.DAT (logged 2 times)"}},
      {"one character from a CALLS.DAT call",
       {{"YU1AB", "BG", "001"}},
       known,
       {"QSO    1  YU1AB           not in CALLS.DAT",
        "QSO    1  YU1AB           one character from YU1AA in CALLS.DAT"}},
      {"one character from another log call, neither in CALLS.DAT",
       {{"OK1AB", "PR", "001"}, {"OK1AAB", "PR", "002"}},
       {},
       {"QSO    2  OK1AAB          one character from OK1AB (QSO 1)"}},
      {"two unknown calls one character apart",
       {{"OH2XY", "KB", "001"}, {"S59ABC", "LJ", "002"}, {"OH2XZ", "KB", "003"}},
       known,
       {"QSO    1  OH2XY           not in CALLS.DAT", "QSO    3  OH2XZ           not in CALLS.DAT",
        "QSO    3  OH2XZ           one character from OH2XY (QSO 1)"}},
      {"a known call is no slip of an unknown one",
       {{"E73YA", "SA", "001"}, {"E73Y", "SA", "002"}},
       known,
       {"QSO    1  E73YA           not in CALLS.DAT",
        "QSO    1  E73YA           one character from E73Y in CALLS.DAT"}},
      {"different districts",
       {{"S59ABC", "LJ", "001"}, {"S59ABC", "LJ", "002"}, {"S59ABC", "MB", "003"}},
       known,
       {"QSO    3  S59ABC          district MB, but LJ in QSO 1"}},
      {"the same serial twice",
       {{"YU1AA", "BG", "017"}, {"S59ABC", "LJ", "017"}, {"YU1AA", "BG", "017"}},
       known,
       {"QSO    3  YU1AA           serial 017 received again, first in QSO 1"}},
      {"marked invalid, nothing else told about it",
       {{"S59ABC", "LJ", "001"}, {"XX9XX", kInvalid, "001"}},
       known,
       {"QSO    2  XX9XX           marked invalid"}},
      {"an empty CALLS.DAT checks nothing against it",
       {{"S59ABC", "LJ", "001"}, {"YU1AA", "BG", "001"}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    for (const CheckFinding& f : CheckLog(LogOf(c.log), c.known)) lines.push_back(FindingText(f));
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(CheckLog, FindingsComeInContactOrderAndOnlyForSavedContacts) {
  ContestLog log = LogOf({{"YU1AB", "BG", "001"},
                          {"S59ABC", "LJ", "004"},
                          {"S59ABC", "MB", "004"},
                          {"Q1Q", kInvalid, ""},
                          {"ZZ9ZZ", "", ""}});
  log.nextIndex = 5;  // the fifth slot is the entry line
  std::vector<int> contacts;
  for (const CheckFinding& f : CheckLog(log, {"S59ABC", "YU1AA"})) contacts.push_back(f.contact);
  EXPECT_EQ(contacts, (std::vector<int>{1, 1, 3, 3, 4}));
}

TEST(CheckFileText, ATitleAndOneLinePerFindingOrTheCleanLine) {
  EXPECT_EQ(CheckFileText("TEST", {}),
            "Log check of TEST.LOG: 0 to look at\r\n\r\nNothing found - the log looks clean.\r\n");
  std::vector<CheckFinding> findings = {{12, CheckKind::kInvalid, "S59ABC", "marked invalid"},
                                        {1000, CheckKind::kInvalid, "S59ABCDEFGHIJK", "x"}};
  EXPECT_EQ(CheckFileText("TEST", findings),
            "Log check of TEST.LOG: 2 to look at\r\n\r\n"
            "QSO   12  S59ABC          marked invalid\r\n"
            "QSO 1000  S59ABCDEFGHIJK  x\r\n");
}

}  // namespace
}  // namespace kal::core
