/*
 * Builds small contest logs in memory and compares what the log check reports with the exact lines
 * expected. Rows of Contact go through LogOf into a ContestLog, CheckLog turns that log, the list
 * of known calls and optionally the kept frequencies into findings, and FindingText turns each
 * finding into its line. The order of the lines is compared along with their wording, so a changed
 * text or sort order shows up here. The tests share no state. The helpers below CheckLog
 * (comparing two calls, reading the call list, composing the report text) are tested on their own.
 */
#include "core/log_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kal::core {
namespace {

// One row of a test log. The cases fill it by position, and five of the first members in a row are
// strings, so swapping two of them would still compile and put the values in the wrong fields.
struct Contact {
  std::string call, district, serial;
  std::string time = "";  // empty: one minute after the contact before, from 1200
  std::string band = "80";
  uint8_t period = 1;
  // With 0 points a repeated contact counts as already marked, so no dupe is told. Cases about
  // dupes must set points, as those with 2 do.
  uint8_t points = 0;
  // Day, month, year: 21 December 26. The impossible dates further down rest on this order, 011326
  // having month 13 and 300226 being 30 February.
  std::string date = "211226";
};

// Makes a log holding just these contacts, all of them saved. Unlike CreateRecordSlots it adds no
// empty slots, so there is no record behind the last contact.
ContestLog LogOf(const std::vector<Contact>& contacts) {
  ContestLog log;
  log.capacity = 1000;
  for (const Contact& c : contacts) {
    QsoRecord r;
    // Taken before the push_back, so n is the 1-based slot this contact will get.
    const int n = static_cast<int>(log.records.size()) + 1;
    r.number.assign(RightAligned(n, 4));
    r.call.assign(c.call);
    r.district.assign(c.district);
    r.numberReceived.assign(c.serial);
    // Adding 100 and dropping the first digit keeps the leading zero: n = 7 gives 107, then "07".
    // The first contact therefore gets 1201 and the 59th 1259, but the 60th gets 1200 again,
    // because the hour stays at 12. A longer list must give its own times if time findings matter
    // to it.
    std::string minute = std::to_string(n % 60 + 100).substr(1);
    r.time.assign(c.time.empty() ? "12" + minute : c.time);
    r.date.assign(c.date);
    r.band.assign(c.band);
    r.period = c.period;
    r.points = c.points;
    log.records.push_back(r);
  }
  // The slot after the last saved contact; the check reads only the slots before it.
  log.nextIndex = static_cast<uint16_t>(contacts.size() + 1);
  return log;
}

// The same two bytes that kInvalidMark puts into the district field. The mark replaces the
// district, so an invalid contact has no district left to compare.
const std::string kInvalid = "\xFE\xFE";

TEST(OneCharacterApart, ChangedAddedOrLeftOut) {
  struct Case {
    const char* a;
    const char* b;
    bool apart;
  };
  // Exactly one change, insertion or removal counts. Equal calls are not apart, and two swapped
  // letters (S59ABC and S59BAC) differ in two places, so they are not one character apart either.
  for (Case c : {Case{"S59ABC", "S59ABD", true}, Case{"S59ABC", "S59AB", true},
                 Case{"S59ABC", "S59XABC", true}, Case{"S59ABC", "59ABC", true},
                 Case{"S59ABC", "S59ABC", false}, Case{"S59ABC", "S59BAC", false},
                 Case{"S59ABC", "S59A", false}, Case{"S59ABC", "T59ABD", false},
                 Case{"A", "", true}, Case{"", "", false}}) {
    // Checked in both orders, since a character added in one call is a character left out of the
    // other.
    EXPECT_EQ(OneCharacterApart(c.a, c.b), c.apart) << c.a << " " << c.b;
    EXPECT_EQ(OneCharacterApart(c.b, c.a), c.apart) << c.b << " " << c.a;
  }
}

TEST(DatabaseCalls, TakeTheCallPartOfEachLine) {
  // The call is the first eight columns with the trailing spaces cut off, so S51VERYLONG becomes
  // S51VERYL. Lines may end in CR LF or LF alone, an empty line gives no call, and the last line
  // counts without a line end.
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
  // A call missing from the list is told once, at its first contact, with the number of times it
  // was logged. A slip is looked for in CALLS.DAT first: E73YA is told against E73Y there and not
  // a second time against QSO 2. Between two unknown calls logged equally often the later one is
  // told. Serials are compared per station, so 017 from S59ABC between the two from YU1AA is no
  // repeat.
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
    // The log made by LogOf is a temporary that may be gone before the loop body runs, so a
    // finding has to hold its own texts and not point into the log.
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
  // LogOf had set 6. With 5, ZZ9ZZ lies outside the saved contacts and must give nothing, though
  // it is not in the call list.
  log.nextIndex = 5;  // the fifth slot is the entry line
  std::vector<int> contacts;
  for (const CheckFinding& f : CheckLog(log, {"S59ABC", "YU1AA"})) contacts.push_back(f.contact);
  // Contact 1 is unknown and also one character from YU1AA; contact 3 has another district and a
  // repeated serial; contact 4 is marked invalid.
  EXPECT_EQ(contacts, (std::vector<int>{1, 1, 3, 3, 4}));
}

// Runs the check and returns its findings as text. Left out, the frequencies are empty, which must
// give no finding about missing ones.
std::vector<std::string> Lines(const ContestLog& log, const std::vector<std::string>& known,
                               const SlotFrequencies& frequencies = {}) {
  std::vector<std::string> lines;
  for (const CheckFinding& f : CheckLog(log, known, frequencies)) lines.push_back(FindingText(f));
  return lines;
}

TEST(CheckLog, WhatTheLogShowsByItself) {
  struct Case {
    const char* name;
    std::vector<Contact> log;
    std::vector<std::string> lines;
  };
  // A serial is compared with the station's contact just before, not its highest: after 020 and
  // 015, 016 is in order. For times the check decides which contact is out of place. In 1425,
  // 1430, 1345, 1440 the third is, while in 1425, 1530, 1435, 1440 it is the second, because 1435
  // fits after 1425. Dates count too, so 2359 on the 20th lies before 1256 on the 21st. Going back
  // five minutes, 1301 to 1256, is tolerated.
  const std::vector<Case> cases = {
      {"a dupe that still scores, told at the later contact",
       {{"S51ABC", "LJ", "001", "", "80", 1, 2},
        {"YU1AA", "BG", "001", "", "80", 1, 2},
        {"S51ABC", "LJ", "002", "", "80", 1, 2}},
       {"QSO    3  S51ABC          dupe of QSO 1 (80 m, period 1), not marked"}},
      {"a dupe of the same station as the duplicate check sees it",
       {{"S51ABC", "LJ", "001", "", "40", 3, 2}, {"S51ABC/P", "LJ", "002", "", "40", 3, 2}},
       {"QSO    2  S51ABC/P        dupe of QSO 1 (40 m, period 3), not marked"}},
      {"no dupe: scored 0, another band, another period, marked invalid",
       {{"S51ABC", "LJ", "001", "", "80", 1, 2},
        {"S51ABC", "LJ", "002", "", "80", 1, 0},
        {"S51ABC", "LJ", "003", "", "40", 1, 2},
        {"S51ABC", "LJ", "004", "", "80", 2, 2},
        {"S51ABC", kInvalid, "005", "", "80", 2, 2}},
       {"QSO    5  S51ABC          marked invalid"}},
      {"serials going backwards, against the station's contact before",
       {{"YU1AA", "BG", "010"},
        {"YU1AA", "BG", "020"},
        {"S51ABC", "LJ", "005"},
        {"YU1AA", "BG", "015"},
        {"YU1AA", "BG", "016"}},
       {"QSO    4  YU1AA           serial 015 after 020 in QSO 2"}},
      {"texts that cannot be call signs, with an empty CALLS.DAT",
       {{"SABCD", "LJ", "001"}, {"S59", "LJ", "002"}, {"S59A", "LJ", "003"}},
       {"QSO    1  SABCD           cannot be a call sign",
        "QSO    2  S59             cannot be a call sign"}},
      {"impossible times and dates",
       {{"S51ABC", "LJ", "001", "99AA"},
        {"YU1BB", "LJ", "001", "130"},
        {"OK1CCC", "LJ", "001", "1203", "80", 1, 0, "011326"},
        {"DL2DD", "LJ", "001", "2400", "80", 1, 0, "300226"},
        {"9A3EE", kInvalid, "001", "1260"}},
       {"QSO    1  S51ABC          impossible time \"99AA\" (Alt-F corrects it)",
        "QSO    2  YU1BB           impossible time \"130\" (Alt-F corrects it)",
        "QSO    3  OK1CCC          impossible date \"011326\" (Alt-F corrects it)",
        "QSO    4  DL2DD           impossible time \"2400\" and date \"300226\" (Alt-F corrects "
        "it)",
        "QSO    5  9A3EE           marked invalid",
        "QSO    5  9A3EE           impossible time \"1260\" (Alt-F corrects it)"}},
      {"records that are blank or cannot be contacts (a power cut's zeros, damaged bytes) are "
       "told as such, and nothing else about them",
       {{"S51A", "LJ", "001"},
        {"", "", "", "0000", "", 0, 0, ""},
        {"YU1BB", "LJ", "001", "", "\xFF\xFF", 1},
        {"OK1CCC", "LJ", "001", "", "80", 9},
        {"DL2\x01", "LJ", "001"},
        {"   ", "LJ", "002", "", "40", 2}},
       {"QSO    2                  blank record (no call)",
        "QSO    3                  damaged record: cannot be a contact",
        "QSO    4                  damaged record: cannot be a contact",
        "QSO    5                  damaged record: cannot be a contact",
        "QSO    6                  blank record (no call)"}},
      {"a time too early between its neighbours",
       {{"S51A", "LJ", "001", "1425"},
        {"YU1BB", "LJ", "001", "1430"},
        {"OK1CCC", "LJ", "001", "1345"},
        {"DL2DD", "LJ", "001", "1440"}},
       {"QSO    3  OK1CCC          time 1345, but QSO 2 before it at 1430"}},
      {"a time too late between its neighbours",
       {{"S51A", "LJ", "001", "1425"},
        {"YU1BB", "LJ", "001", "1530"},
        {"OK1CCC", "LJ", "001", "1435"},
        {"DL2DD", "LJ", "001", "1440"}},
       {"QSO    2  YU1BB           time 1530, but QSO 3 after it at 1435"}},
      {"the clock set back: told once, where the time goes back; a few minutes are fine",
       {{"S51A", "LJ", "001", "1400"},
        {"YU1BB", "LJ", "001", "1410"},
        {"OK1CCC", "LJ", "001", "1300"},
        {"DL2DD", "LJ", "001", "1301"},
        {"9A3EE", "LJ", "001", "1256"},
        {"OE4FF", "LJ", "001", "2359", "80", 1, 0, "201226"},
        {"HA5GG", "LJ", "001", "0001"}},
       {"QSO    3  OK1CCC          time 1300, but QSO 2 before it at 1410",
        "QSO    6  OE4FF           time 2359, but QSO 5 before it at 1256"}},
  };
  // The empty call list switches off the comparison with CALLS.DAT, so the lines come from the log
  // alone.
  for (const Case& c : cases) EXPECT_EQ(Lines(LogOf(c.log), {}), c.lines) << c.name;
}

TEST(CheckLog, FrequenciesOutsideTheBandsAndContactsWithoutOne) {
  ContestLog log = LogOf({{"S51A", "LJ", "001"},
                          {"YU1BB", "LJ", "001"},
                          {"OK1CCC", "LJ", "001", "", "40"},
                          {"DL2DD", "LJ", "001"},
                          {"9A3EE", "LJ", "001"},
                          {"OE4FF", kInvalid, "001"},
                          {"HA5GG", "LJ", "001"},
                          {"I6HH", "LJ", "001"}});
  SlotFrequencies none;
  // Eight zeros, one per contact, all meaning unknown. When no contact has a frequency, the gaps
  // are not worth a line.
  none.hz.assign(8, 0);
  EXPECT_EQ(Lines(log, {}, none),
            std::vector<std::string>{"QSO    6  OE4FF           marked invalid"})
      << "no frequency known at all";
  SlotFrequencies kept;
  // One entry per slot, in Hz. 3700 kHz is inside the 80 m band but QSO 3 is logged on 40 m. The
  // four zeros in a row become one line at QSO 4 naming the range 4-7, and the invalid QSO 6 does
  // not split it.
  kept.hz = {3'555'000, 3'900'000, 3'700'000, 0, 0, 0, 0, 7'050'000};
  EXPECT_EQ(Lines(log, {}, kept),
            (std::vector<std::string>{
                "QSO    2  YU1BB           frequency 3900 kHz outside the contest's bands",
                "QSO    3  OK1CCC          frequency 3700 kHz, but logged on 40 m",
                "QSO    4  DL2DD           no frequency kept (QSOs 4-7)",
                "QSO    6  OE4FF           marked invalid",
                "QSO    8  I6HH            frequency 7050 kHz, but logged on 80 m"}));
  kept.hz = {3'555'000, 3'556'000, 0, 3'557'000};
  // A gap of one contact is told without a range.
  EXPECT_EQ(Lines(LogOf({{"S51A", "LJ", "001"},
                         {"YU1BB", "LJ", "001"},
                         {"OK1CCC", "LJ", "001"},
                         {"DL2DD", "LJ", "001"}}),
                  {}, kept),
            std::vector<std::string>{"QSO    3  OK1CCC          no frequency kept"});
}

// Forty stations of one national prefix, many of them one character from another: only the
// slips the counts point at are told, the likeliest first, and few enough to read.
TEST(CheckLog, OneCharacterFromLogCallsTellsTheLikelySlipsOnly) {
  std::vector<Contact> contacts;
  // Adds the same call several times. The serial stays empty and the points 0, so repeats give no
  // serial or dupe findings.
  auto add = [&contacts](const std::string& call, const std::string& district, int times) {
    for (int i = 0; i < times; ++i) contacts.push_back({call, district, ""});
  };
  // Real stations each worked a few times, one character apart from each other.
  const char* stations[] = {"S51A", "S51B", "S51C", "S52A", "S52B", "S53A",  "S53B",  "S54A",
                            "S55A", "S56A", "S57A", "S58A", "S59A", "S51AA", "S52AA", "S53AA"};
  for (const char* call : stations) add(call, "LJ", 3);
  // Stations worked once: each one character from a busy station, with its district.
  add("S51D", "LJ", 1);   // next to S51A/S51B/S51C, logged 3 times each
  add("S59AB", "MB", 1);  // next to S59A with another district: less likely a slip
  // Gives S50KX to S59KX, S50LX to S59LX, then S50MX and S51MX. Each has neighbours among the
  // others, but with equal counts of one nothing shows which call is the slip.
  for (int i = 0; i < 22; ++i) {
    // Single contacts one character apart among themselves only: both once.
    add("S5" + std::to_string(i % 10) + static_cast<char>('K' + i / 10) + "X", "KR", 1);
  }
  add("S51ABC", "LJ", 6);
  add("S51ABD", "LJ", 1);  // the bust

  const std::vector<std::string> lines = Lines(LogOf(contacts), {});
  std::vector<std::string> near;
  // Other findings are dropped here; with 79 contacts the generated times wrap at the 60th.
  for (const std::string& line : lines) {
    if (line.find("one character from") != std::string::npos) near.push_back(line);
  }
  // An empty list would pass this limit too; the checks below make sure the likely slips are
  // really told.
  ASSERT_LE(near.size(), static_cast<std::size_t>(kMaxNearLogFindings));
  auto told = [&near](const std::string& text) {
    return std::any_of(near.begin(), near.end(),
                       [&text](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(told("S51ABD          one character from S51ABC (QSO "));
  EXPECT_TRUE(told(", logged 6 times)"));
  // S51A, S51B and S51C are equally good neighbours, so the text stops before the last letter and
  // accepts any of them.
  EXPECT_TRUE(told("S51D            one character from S51"));
  for (const char* call : stations) {
    // Two spaces come before the call only in its own column. A station named as the neighbour
    // follows "from" and a single space, so it does not match and stays allowed.
    EXPECT_FALSE(told(std::string("  ") + call + " ")) << call << " is a station worked 3 times";
  }
  EXPECT_FALSE(told("S59AB ")) << "another district ranks below the same-district slips";
}

TEST(CheckLog, ALargeCallsDatNamesAFewNearCallsAndCountsTheRest) {
  std::vector<std::string> known;
  // S50 up to S549999: enough calls to make the list large, none of them near S51ABD, which ends
  // in three letters.
  for (int i = 0; i < 50'000; ++i) known.push_back("S5" + std::to_string(i));
  known.push_back("S51ABC");
  known.push_back("S51ABE");
  known.push_back("S51ABF");
  known.push_back("S51ABG");
  known.push_back("S51AB");
  // Five calls are one character away. The first three in sorted order are named, so S51AB leads
  // although it was added last, and the other two are counted.
  EXPECT_EQ(Lines(LogOf({{"S51ABD", "LJ", "001"}, {"S51ABC", "LJ", "001"}}), known),
            (std::vector<std::string>{
                "QSO    1  S51ABD          not in CALLS.DAT",
                "QSO    1  S51ABD          one character from S51AB, S51ABC, S51ABE and 2 more "
                "in CALLS.DAT"}));
}

TEST(CheckFileText, ATitleAndOneLinePerFindingOrTheCleanLine) {
  EXPECT_EQ(CheckFileText("TEST", {}),
            "Log check of TEST.LOG: 0 to look at\r\n\r\nNothing found - the log looks clean.\r\n");
  // The contact number is right-aligned to four places and the call padded to 14, so a four-digit
  // number and a 14-character call still keep the columns straight.
  std::vector<CheckFinding> findings = {{12, CheckKind::kInvalid, "S59ABC", "marked invalid"},
                                        {1000, CheckKind::kInvalid, "S59ABCDEFGHIJK", "x"}};
  EXPECT_EQ(CheckFileText("TEST", findings),
            "Log check of TEST.LOG: 2 to look at\r\n\r\n"
            "QSO   12  S59ABC          marked invalid\r\n"
            "QSO 1000  S59ABCDEFGHIJK  x\r\n");
}

}  // namespace
}  // namespace kal::core
