// Whole-program runs on the headless terminal: start-up, key scripts through the entry cycle,
// then the screen, the records and the files.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "console/console.h"
#include "control/app.h"
#include "control/commands.h"
#include "control/startup.h"
#include "core/contest_header.h"
#include "core/qso_record.h"
#include "platform/common/concat.h"
#include "platform/common/cp437.h"
#include "platform/files/file_ops.h"
#include "scoring/score_tally.h"
#include "test_support.h"

namespace kal::control {
namespace {

using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeySpace;
using platform::kKeyTab;
namespace key = platform::key;
using test::AttrAt;
using test::ReadFileBytes;
using test::RowText;

// Own call YU1ABC in district BC, category B, typed into the header form of a new log.
constexpr std::string_view kHeaderForm = "YU1ABC\rBC\rJOHN\rADDR\r\rB\r\r";
constexpr size_t kRecord = 56;

enum class Ended { ScriptOut, Quit };

// One run of the logger in the test's directory.
struct LoggerRun {
  test::TestApp t;
  App& app = t.app;
  platform::HeadlessTerminal& keys = t.terminal;

  LoggerRun() { app.freeMemory = 1'000'000; }

  // The opening of a run: the header form when the log is new, then the help page and the
  // "TIME OK?" dialog, both closed with Esc.
  LoggerRun& Open(bool newLog = true) {
    if (newLog) keys.Type(kHeaderForm);
    keys.Press(kKeyEsc).Press(kKeyEsc);
    return *this;
  }
  // A whole contact: call, both reports as they stand, number received, district.
  LoggerRun& Contact(std::string_view call, std::string_view number, std::string_view district) {
    keys.Type(call).Type("\r\r\r").Type(number).Type("\r").Type(district).Type("\r");
    return *this;
  }
  Ended Start(std::optional<std::string> name = "TEST") {
    // The run is over when Start returns, as the process would be: its lock is given up.
    struct EndOfRun {
      App& app;
      ~EndOfRun() { app.logLock.Release(); }
    } endOfRun{app};
    try {
      RunLogger(app, name);
    } catch (const platform::ScriptExhausted&) {
      return Ended::ScriptOut;
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, 0);
      return Ended::Quit;
    } catch (const platform::FatalError& error) {
      ADD_FAILURE() << "fatal error " << error.code << " at " << error.place;
      return Ended::ScriptOut;
    }
    ADD_FAILURE() << "RunLogger returned";
    return Ended::ScriptOut;
  }
  // Window column and row of the cursor: where the open field editor stands.
  int Column() const { return console::CursorColumn(app.console); }
  int Row() const { return console::CursorRow(app.console); }
};

std::string Counted(size_t capacity, std::string_view text) {
  std::string s(1, static_cast<char>(text.size()));
  s += text;
  s.resize(capacity + 1, '\0');
  return s;
}

struct Qso {
  int number;
  std::string call, numberReceived, district;
  int points = 2;
  std::string multiplier;
  std::string band = "80";
  int period = 1;
  std::string time = "1200", date = "211226";
};

// The 56 file bytes of a contact typed on a fresh line.
std::string RecordBytesOf(const Qso& q) {
  std::string s = Counted(4, core::RightAligned(q.number, 4)) + Counted(6, q.date) +
                  Counted(4, q.time) + Counted(14, q.call) + Counted(2, q.band) + Counted(3, "59") +
                  Counted(3, "59") + Counted(4, q.numberReceived) + Counted(2, q.district);
  s += static_cast<char>(q.points);
  s += static_cast<char>(q.period);
  s += Counted(2, q.multiplier);
  return s;
}

// A log window row as it shows a contact (window columns 1-59).
std::string LogLine(const Qso& q) {
  std::string row(59, ' ');
  auto put = [&](int column, std::string_view text) {
    row.replace(static_cast<size_t>(column - 1), text.size(), text);
  };
  put(3, core::RightAligned(q.number, 4));
  put(9, q.time);
  put(14, q.call);
  put(28, "59");
  put(32, "59");
  put(36, q.numberReceived);
  put(41, q.district);
  put(45, q.band);
  put(49, std::to_string(q.points));
  put(52, q.multiplier);
  put(56, "(" + std::to_string(q.period) + ")");
  return platform::Cp437ToUtf8(row);
}

std::string LogRow(const App& app, int windowRow) {
  return RowText(app, windowRow + 6, 2, 60);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A parameter file for an existing log (own district BC, CHK off).
void WriteParameterFileFor(const std::string& name) {
  core::ParameterValues values;
  values.header.ownCall.assign("YU1ABC");
  values.header.ownDistrict.assign("BC");
  values.header.category.assign("B");
  values.chkOn = false;
  test::WriteFileBytes(name + ".PAR", core::ParameterFileText(values));
}

class LoggerTest : public test::InTempDir {};

TEST_F(LoggerTest, FirstContactOnANewLog) {
  LoggerRun run;
  run.Open().Contact("yt1aa", "7", "yu");
  ASSERT_EQ(run.Start(), Ended::ScriptOut);

  Qso first{1, "YT1AA", "007", "YU", 2, "YU"};
  EXPECT_EQ(ReadFileBytes("TEST.LOG"), RecordBytesOf(first));
  EXPECT_EQ(LogRow(run.app, 1), LogLine(first));
  EXPECT_EQ(AttrAt(run.app, 2, 7), 0x2F);
  // The entry line for contact 2 is open in the call field on the next row.
  EXPECT_EQ(RowText(run.app, 8, 4, 7), "   2");
  EXPECT_EQ(run.Column(), 14);
  EXPECT_EQ(run.Row(), 2);
  EXPECT_EQ(run.app.log.nextIndex, 2);
  EXPECT_EQ(run.app.tally.qsoCount[1], 1);
  EXPECT_EQ(run.app.tally.periodPoints[1], 2);
  EXPECT_EQ(
      Lines(ReadFileBytes("TEST.PAR")),
      (std::vector<std::string>{"YU1ABC", "BC", "JOHN", "ADDR", "", "B", "0", "FALSE", "TRUE"}));
  EXPECT_TRUE(run.app.console.popupStack.empty());
}

TEST_F(LoggerTest, TwelveContactsScrollTheLogWindow) {
  LoggerRun run;
  run.Open();
  std::vector<Qso> qsos;
  for (int i = 1; i <= 12; ++i) {
    std::string call = platform::Concat("YT", std::to_string(i), "AA");
    qsos.push_back(
        {i, call, platform::Concat("0", std::to_string(10 + i)), "YU", 2, i == 1 ? "YU" : ""});
    run.Contact(call, qsos.back().numberReceived, "YU");
  }
  ASSERT_EQ(run.Start(), Ended::ScriptOut);

  std::string expected;
  for (const Qso& q : qsos) expected += RecordBytesOf(q);
  EXPECT_EQ(ReadFileBytes("TEST.LOG"), expected);
  // The entry line (13) stays on the last row with contacts 3-12 above it.
  EXPECT_EQ(run.app.view.currentRow, 11);
  EXPECT_EQ(run.Row(), 11);
  for (int row = 1; row <= 10; ++row) {
    EXPECT_EQ(LogRow(run.app, row), LogLine(qsos[static_cast<size_t>(row + 1)])) << row;
  }
  EXPECT_EQ(RowText(run.app, 17, 4, 7), "  13");
  EXPECT_EQ(run.app.tally.qsoCount[1], 12);
  EXPECT_EQ(run.app.tally.periodPoints[1], 24);
}

TEST_F(LoggerTest, ExitKeysRouteBetweenTheFields) {
  struct Case {
    const char* name;
    std::vector<platform::KeyCode> keys;
    int column;  // window column of the field that is open at the end
  };
  auto k = [](std::string_view text) {
    std::vector<platform::KeyCode> v;
    for (char ch : text) v.push_back(static_cast<uint8_t>(ch));
    return v;
  };
  auto cat = [](std::vector<platform::KeyCode> a, const std::vector<platform::KeyCode>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<Case> cases = {
      {"call Enter", k("YT1AA\r"), 28},
      {"call Tab", k("YT1AA\t"), 32},
      {"call Space", k("YT1AA "), 36},
      {"empty call Enter", k("\r"), 28},
      {"empty call Tab", k("\t"), 32},
      {"empty call Space", k(" "), 41},
      {"empty call, district Enter", k(" YU\r"), 14},
      {"sent Enter", k("YT1AA\r\r"), 32},
      {"sent Space", k("YT1AA\r "), 32},
      {"sent Tab", k("YT1AA\r\t"), 14},
      {"received Enter", k("YT1AA\r\r\r"), 36},
      {"received Space", k("YT1AA\r\r "), 36},
      {"received Tab", k("YT1AA\t\t"), 28},
      {"number Enter", k("YT1AA 1\r"), 41},
      {"number Tab", k("YT1AA 1\t"), 32},
      {"number Space", k("YT1AA 1 "), 14},
      {"district Tab", k("YT1AA 1\r\t"), 36},
      {"district Space", k("YT1AA 1\r "), 14},
      {"district Home", cat(k("YT1AA 1\r"), {key::kHome}), 41},
      {"number Home", cat(k("YT1AA 1"), {key::kHome}), 36},
      {"command LIST", k("LIST\r"), 0},
  };
  for (const Case& c : cases) {
    LoggerRun run;
    run.Open();
    for (platform::KeyCode key : c.keys) run.keys.Press(key);
    if (c.column == 0) run.keys.Press(kKeyEsc);  // closes the district list
    ASSERT_EQ(run.Start(std::string("R") + std::to_string(&c - cases.data())), Ended::ScriptOut);
    EXPECT_EQ(run.Column(), c.column == 0 ? 14 : c.column) << c.name;
    EXPECT_EQ(run.Row(), 1) << c.name;
    EXPECT_EQ(run.app.log.nextIndex, 1) << c.name;  // nothing was completed
    if (c.column == 0) {
      EXPECT_TRUE(run.app.log.Slot(1).call.empty()) << c.name;
    }
  }
}

TEST_F(LoggerTest, NumberReceivedIsZeroPaddedToThreeDigits) {
  for (auto [typed, stored] : std::map<std::string, std::string>{
           {"7", "007"}, {"42", "042"}, {"123", "123"}, {"0042", "0042"}, {"", ""}}) {
    LoggerRun run;
    run.Open().keys.Type("YT1AA ").Type(typed).Type("\t");  // back to the received report
    ASSERT_EQ(run.Start(platform::Concat("N", std::to_string(typed.size()))), Ended::ScriptOut);
    EXPECT_EQ(run.app.log.Slot(1).numberReceived.str(), stored) << typed;
    EXPECT_EQ(RowText(run.app, 7, 37, 40), (stored + "    ").substr(0, 4)) << typed;
  }
}

TEST_F(LoggerTest, ABrowseKeyInAFieldLeavesTheLineAboveAsItIs) {
  struct Case {
    const char* name;
    const char* log;
    const char* keys;  // on the new line, before Up
  };
  for (const Case& c :
       {Case{"report sent", "RS", "YT9AA\r599"}, Case{"report received", "RR", "YT9AA\t599"},
        Case{"number received", "NRR", "YT9AA 1234"}}) {
    LoggerRun run;
    run.Open().Contact("YT1AA", "12", "YU").Contact("YT2AA", "13", "YU");
    run.keys.Type(c.keys).Press(key::kUp);
    ASSERT_EQ(run.Start(c.log), Ended::ScriptOut);
    // The same field is open on contact 2, which shows its own values only.
    EXPECT_EQ(run.app.log.currentIndex, 2) << c.name;
    EXPECT_EQ(LogRow(run.app, 2), LogLine({2, "YT2AA", "013", "YU", 2, ""})) << c.name;
  }
}

TEST_F(LoggerTest, ALineWithoutCallIsNeverSaved) {
  LoggerRun run;
  run.Open().keys.Type(" YU\r").Type("\r\r\r7\rYU\r");
  ASSERT_EQ(run.Start(), Ended::ScriptOut);
  EXPECT_FALSE(std::filesystem::exists("TEST.LOG"));
  EXPECT_EQ(run.app.log.nextIndex, 1);
  EXPECT_EQ(run.Column(), 14);  // back in the call field
}

TEST_F(LoggerTest, AnUnknownDistrictIsEmptiedAndAskedAgain) {
  LoggerRun run;
  run.Open().Contact("YT1AA", "7", "QQ");
  ASSERT_EQ(run.Start(), Ended::ScriptOut);
  EXPECT_FALSE(std::filesystem::exists("TEST.LOG"));
  EXPECT_TRUE(run.app.log.Slot(1).district.empty());
  EXPECT_EQ(run.Column(), 41);

  LoggerRun again;
  again.Open(false).Contact("YT1AA", "7", "QQ").keys.Type("UC\r");
  ASSERT_EQ(again.Start(), Ended::ScriptOut);
  EXPECT_EQ(ReadFileBytes("TEST.LOG"), RecordBytesOf({1, "YT1AA", "007", "UC", 2, "UC"}));
}

TEST_F(LoggerTest, AnEmptyNumberReceivedSendsBackToItsField) {
  LoggerRun run;
  run.Open().Contact("YT1AA", "", "YU");
  ASSERT_EQ(run.Start(), Ended::ScriptOut);
  EXPECT_FALSE(std::filesystem::exists("TEST.LOG"));
  EXPECT_EQ(run.Column(), 36);
}

TEST_F(LoggerTest, ADuplicateIsStoredWithNoPointsButCounted) {
  LoggerRun run;
  run.Open().Contact("YT1AA", "1", "YU").Contact("YT1AA", "2", "YU");
  ASSERT_EQ(run.Start(), Ended::ScriptOut);
  EXPECT_EQ(ReadFileBytes("TEST.LOG"), RecordBytesOf({1, "YT1AA", "001", "YU", 2, "YU"}) +
                                           RecordBytesOf({2, "YT1AA", "002", "YU", 0, ""}));
  EXPECT_EQ(run.app.tally.qsoCount[1], 2);
  EXPECT_EQ(run.app.tally.periodPoints[1], 2);
  EXPECT_FALSE(run.app.view.lastDupe);
}

TEST_F(LoggerTest, AltF8WipesTheNewLine) {
  LoggerRun run;
  run.Open().keys.Type("YT1AA 12").Press(key::kAltF8);
  ASSERT_EQ(run.Start(), Ended::ScriptOut);
  const core::QsoRecord& rec = run.app.log.Slot(1);
  EXPECT_TRUE(rec.call.empty());
  EXPECT_TRUE(rec.numberReceived.empty());
  EXPECT_EQ(rec.rstSent.str(), "59");
  EXPECT_EQ(run.Column(), 14);
  EXPECT_EQ(RowText(run.app, 7, 15, 28), std::string(14, ' '));
  EXPECT_FALSE(std::filesystem::exists("TEST.LOG"));
}

TEST_F(LoggerTest, AContactMarkedInvalidIsSavedWithItsMarkWhenCompletedAgain) {
  LoggerRun run;
  run.Open().Contact("YT1AA", "1", "YU").Contact("YT2BB", "2", "UC");
  run.keys.Press(key::kUp).Press(key::kAltF8);  // mark contact 2
  run.keys.Type("\r\r\r\r\r");                  // and complete it again
  ASSERT_EQ(run.Start(), Ended::ScriptOut);

  std::string file = ReadFileBytes("TEST.LOG");
  ASSERT_EQ(file.size(), 2 * kRecord);
  EXPECT_EQ(file.substr(0, kRecord), RecordBytesOf({1, "YT1AA", "001", "YU", 2, "YU"}));
  // The mark and 0 points are on disk at once; the multiplier of the old district is gone.
  std::string second = file.substr(kRecord);
  EXPECT_EQ(second.substr(48, 3), "\x02\xFE\xFE");
  EXPECT_EQ(second[51], '\0');
  EXPECT_EQ(run.app.tally.periodPoints[1], 2);
  EXPECT_EQ(run.app.tally.qsoCount[1], 2);
  EXPECT_EQ(run.app.log.nextIndex, 3);
  EXPECT_EQ(run.app.log.currentIndex, 3);
  EXPECT_EQ(RowText(run.app, 8, 42, 43), "■■");
  EXPECT_EQ(RowText(run.app, 8, 50, 50), "0");
  EXPECT_EQ(run.Row(), 3);
}

TEST_F(LoggerTest, TheWipeCommandMarksASavedContactInvalidAsAltF8Does) {
  // Typed over the call in overwrite mode ("WIPEB") or alone after erasing it.
  for (std::string_view typed : {"wipe\r", "\x08\x08\x08\x08\x08wipe\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(typed)));
    std::filesystem::remove_all("TEST.LOG");
    std::filesystem::remove_all("TEST.PAR");
    LoggerRun run;
    run.Open().Contact("YT1AA", "1", "YU").Contact("YT2BB", "2", "UC");
    run.keys.Press(key::kUp).Type(typed);
    ASSERT_EQ(run.Start(), Ended::ScriptOut);
    const core::QsoRecord& second = run.app.log.Slot(2);
    EXPECT_EQ(second.call.str(), "YT2BB");
    EXPECT_EQ(second.district.str(), core::kInvalidMark);
    EXPECT_EQ(second.points, 0);
    EXPECT_EQ(run.app.tally.periodPoints[1], 2);
    EXPECT_EQ(RowText(run.app, 8, 42, 43), "■■");
    EXPECT_EQ(RowText(run.app, 8, 15, 28), "YT2BB         ");
  }
}

// The STATISTICS window (screen columns 62-80, rows 2-23) as text.
std::string StatisticsText(const App& app) {
  std::string text;
  for (int row = 2; row <= 23; ++row) text += RowText(app, row, 62, 80) + "\n";
  return text;
}

// The window drawn by a fresh start on the files that a quit wrote.
std::string StatisticsAfterRestart() {
  LoggerRun again;
  again.Open(false);
  EXPECT_EQ(again.Start(), Ended::ScriptOut);
  return StatisticsText(again.app);
}

TEST_F(LoggerTest, BandAndPeriodKeysOnAnOldContactRecountTheStatisticsAtOnce) {
  struct Case {
    platform::KeyCode key;
    std::string periodRows;  // window rows of periods 1 to 3 after the change
  };
  const std::vector<Case> cases = {
      {key::kAlt2, " 1    1    2   1 \n 2    1    2   1 \n 3    0    0   0 \n"},
      {key::kAlt3, " 1    1    2   1 \n 2    0    0   0 \n 3    1    2   1 \n"},
      // YU on 40 m is a multiplier of its own: two in period 1.
      {key::kAltF2, " 1    2    4   2 \n 2    0    0   0 \n 3    0    0   0 \n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("TEST.LOG");
    std::filesystem::remove("TEST.PAR");
    LoggerRun run;
    run.Open().Contact("YT1AA", "1", "YU").Contact("YT2BB", "2", "YU");
    // On contact 1, the key, then back to the entry line without completing the contact.
    run.keys.Press(key::kUp).Press(key::kUp).Press(c.key).Press(key::kDown).Press(key::kDown);
    ASSERT_EQ(run.Start(), Ended::ScriptOut);
    const std::string shown = StatisticsText(run.app);
    std::string rows;
    for (int row = 7; row <= 9; ++row) rows += RowText(run.app, row, 63, 79) + "\n";
    EXPECT_EQ(rows, c.periodRows) << c.key;
    EXPECT_EQ(RowText(run.app, 13, 63, 78), "SCORE          8") << c.key;

    // Quit from where the run stands, then start afresh on the files written.
    run.keys.Press('y');
    EXPECT_THROW(ConfirmQuit(run.app), ProgramEnd);
    EXPECT_EQ(StatisticsAfterRestart(), shown) << c.key;
  }
}

TEST_F(LoggerTest, AMarkedContactHasNoPointsWhicheverWayItsFieldsAreLeft) {
  const std::vector<std::pair<std::string, std::vector<platform::KeyCode>>> routes = {
      {"Enter", {kKeyEnter}},
      {"Tab", {kKeyTab}},
      {"Space", {kKeySpace}},
      {"Down", {key::kDown}},
      {"Enter, Up", {kKeyEnter, key::kUp}},
      {"Enter, Enter, Space", {kKeyEnter, kKeyEnter, kKeySpace}},
      {"Space, Enter, Enter", {kKeySpace, kKeyEnter, kKeyEnter}},  // completes the line
      {"Alt-P", {key::kAltP, kKeyEnter}},
  };
  for (const auto& [name, keys] : routes) {
    std::filesystem::remove("TEST.LOG");
    std::filesystem::remove("TEST.PAR");
    LoggerRun run;
    run.Open().Contact("YT1AA", "1", "YU").Contact("YT2BB", "2", "UC");
    run.keys.Press(key::kUp).Press(key::kAltF8);  // mark contact 2
    for (platform::KeyCode k : keys) run.keys.Press(k);
    ASSERT_EQ(run.Start(), Ended::ScriptOut) << name;
    const core::QsoRecord& marked = run.app.log.Slot(2);
    EXPECT_EQ(marked.points, 0) << name;
    EXPECT_TRUE(marked.multiplier.empty()) << name;
    EXPECT_EQ(RowText(run.app, 8, 50, 50), "0") << name;
    EXPECT_EQ(run.app.tally.periodPoints[1], 2) << name;
    EXPECT_EQ(scoring::TotalMultipliers(run.app.tally), 1) << name;
    // The points line of the statistics window: period 1 holds 2 contacts and 2 points.
    EXPECT_EQ(RowText(run.app, 7, 63, 79), " 1    2    2   1 ") << name;
  }
}

TEST_F(LoggerTest, BandAndPeriodKeysOnTheNewLineCheckItForItsNewBandAndPeriod) {
  struct Case {
    std::vector<platform::KeyCode> keys;
    bool duplicate;
  };
  // YT1AA is logged on 80 m in period 1.
  const std::vector<Case> cases = {
      {{key::kAltF2}, false},
      {{key::kAltF2, key::kAltF1}, true},
      {{key::kAlt2}, false},
      {{key::kAlt3, key::kAlt1}, true},
      {{key::kAltF2, key::kAlt2, key::kAltF1}, false},
  };
  for (const Case& c : cases) {
    LoggerRun run;
    run.Open().Contact("YT1AA", "1", "YU").keys.Type("YT1AA");
    for (platform::KeyCode k : c.keys) run.keys.Press(k);
    const std::string name = "B" + std::to_string(&c - cases.data());
    ASSERT_EQ(run.Start(name), Ended::ScriptOut) << name;
    EXPECT_EQ(run.app.log.Slot(2).points, c.duplicate ? 0 : 2) << name;
    EXPECT_EQ(RowText(run.app, 8, 50, 50), c.duplicate ? "0" : "2") << name;
    EXPECT_EQ(RowText(run.app, 19, 1, 26), "    1 21-12-26  1200 YT1AA") << name;
    // The earlier contact is listed in light red only when it is a duplicate.
    EXPECT_EQ(AttrAt(run.app, 6, 19), c.duplicate ? 0x1C : 0x1F) << name;
  }
}

TEST_F(LoggerTest, QuittingWithYesSavesEverythingAndEnds) {
  for (platform::KeyCode answer : {platform::KeyCode{'y'}, platform::KeyCode{'Y'}, kKeyEnter}) {
    std::filesystem::remove("TEST.LOG");
    std::filesystem::remove("TEST.PAR");
    LoggerRun run;
    run.Open().Contact("YT1AA", "1", "YU").keys.Type("YT2BB").Press(key::kAltX).Press(answer);
    ASSERT_EQ(run.Start(), Ended::Quit) << answer;
    // The unfinished line is not saved.
    EXPECT_EQ(ReadFileBytes("TEST.LOG"), RecordBytesOf({1, "YT1AA", "001", "YU", 2, "YU"}));
    std::vector<std::string> par = Lines(ReadFileBytes("TEST.PAR"));
    ASSERT_EQ(par.size(), 9u);
    EXPECT_EQ(par[0], "YU1ABC");
    EXPECT_EQ(par[7], "FALSE");
    EXPECT_EQ(par[8], "TRUE");
    EXPECT_EQ(RowText(run.app, 7), std::string(80, ' '));
    EXPECT_EQ(AttrAt(run.app, 1, 7), 0x07);
  }
}

TEST_F(LoggerTest, TheQuitCommandEndsAndKeepsTheParameters) {
  WriteParameterFileFor("TEST");
  LoggerRun run;
  run.Open(false).keys.Type("QUIT\ry");  // no header form: the parameter file exists
  ASSERT_EQ(run.Start(), Ended::Quit);
  EXPECT_EQ(Lines(ReadFileBytes("TEST.PAR")),
            (std::vector<std::string>{"YU1ABC", "BC", "", "", "", "B", "0", "FALSE", "FALSE"}));
  EXPECT_EQ(ReadFileBytes("TEST.LOG"), "");
}

TEST_F(LoggerTest, RefusingToQuitGoesBackWhereTheOperatorWas) {
  struct Case {
    std::vector<platform::KeyCode> keys;
    int column;
  };
  const std::vector<Case> cases = {
      {{'Q', 'U', 'I', 'T', kKeyEnter, 'n'}, 14},
      {{'Q', 'U', 'I', 'T', kKeyEnter, kKeyEsc}, 14},
      {{'Y', 'T', '1', 'A', 'A', key::kAltX, 'n'}, 14},
      {{'Y', 'T', '1', 'A', 'A', kKeySpace, '1', key::kAltX, kKeyEsc}, 36},
      {{'Y', 'T', '1', 'A', 'A', kKeyEnter, key::kAltX, 'N'}, 28},
  };
  for (const Case& c : cases) {
    LoggerRun run;
    run.Open();
    for (platform::KeyCode key : c.keys) run.keys.Press(key);
    ASSERT_EQ(run.Start(platform::Concat("Q", std::to_string(&c - cases.data()))),
              Ended::ScriptOut);
    EXPECT_EQ(run.Column(), c.column);
    EXPECT_TRUE(run.app.console.popupStack.empty());
  }
  // The QUIT command leaves the call field empty.
  LoggerRun run;
  run.Open().keys.Type("QUIT\rn");
  ASSERT_EQ(run.Start(), Ended::ScriptOut);
  EXPECT_TRUE(run.app.log.Slot(1).call.empty());
  EXPECT_EQ(RowText(run.app, 7, 15, 28), std::string(14, ' '));
}

// Every command word typed into the emptied call field of a saved contact runs with the
// contact's own call in its record: the files it writes hold that call, and afterwards the
// call is in the record and on screen again.
TEST_F(LoggerTest, ACommandOnASavedContactRunsWithItsOwnCall) {
  struct Case {
    std::string word, answer, file;  // the keys the command asks for, the file it writes
  };
  const std::vector<Case> cases = {
      {"ADIF", "", "TEST.ADI"},
      {"PRINTLOG", "RIG\rANT\r100\r45\r", "TEST.FIL"},
      {"CABRILLO", "\r\r\r", "TEST.CBR"},  // the form's answers as offered
      {"MEM", "", ""},
      {"LIST", "x", ""},
      {"MULT", "", ""},
      {"DBASE", "", ""},
      {"CHK", "", ""},
      {"TIME", "\x1b", ""},
      {"HELP", "\x1b", ""},
      {"QUIT", "n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::filesystem::remove_all("TEST.LOG");
    std::filesystem::remove_all("TEST.PAR");
    LoggerRun run;
    run.Open().Contact("YT1AA", "1", "YU").Contact("YT2BB", "2", "UC");
    run.keys.Press(key::kUp).Press(key::kUp);
    for (int i = 0; i < 5; ++i) run.keys.Press(platform::kKeyBackspace);
    run.keys.Type(c.word + "\r" + c.answer);
    ASSERT_EQ(run.Start(), Ended::ScriptOut);
    EXPECT_EQ(run.app.log.Slot(1).call.str(), "YT1AA");
    EXPECT_EQ(RowText(run.app, 7, 15, 28), "YT1AA         ");
    EXPECT_EQ(run.app.log.currentIndex, 1);
    EXPECT_EQ(run.Row(), 1);
    EXPECT_EQ(run.Column(), 14);
    EXPECT_TRUE(run.app.console.popupStack.empty());
    if (!c.file.empty()) {
      std::string text = ReadFileBytes(c.file);
      EXPECT_NE(text.find("YT1AA"), std::string::npos) << text;
      EXPECT_NE(text.find("YT2BB"), std::string::npos) << text;
      EXPECT_EQ(text.find(c.word), std::string::npos) << text;
    }
  }
}

TEST_F(LoggerTest, QuitTypedOnASavedContactSavesItsOwnCall) {
  LoggerRun run;
  run.Open().Contact("YT1AA", "1", "YU").keys.Press(key::kUp);
  for (int i = 0; i < 5; ++i) run.keys.Press(platform::kKeyBackspace);
  run.keys.Type("QUIT\ry");
  ASSERT_EQ(run.Start(), Ended::Quit);
  EXPECT_EQ(ReadFileBytes("TEST.LOG"), RecordBytesOf({1, "YT1AA", "001", "YU", 2, "YU"}));
}

// A command word typed over the start of a saved call leaves the end of the call behind it
// (in overwrite mode the rest, in insert mode all of it); that text is the command, never the
// contact's new call.
TEST_F(LoggerTest, ACommandTypedOverASavedCallRunsAndKeepsTheCall) {
  struct Case {
    std::string call, typed, file;
    bool insertMode = false;
  };
  for (const Case& c : std::vector<Case>{{"S59LMJT", "ADIF", "TEST.ADI"},
                                         {"YT1AA", "CABRILLO", "TEST.CBR"},
                                         {"YT1AA", "MEM", ""},
                                         {"S59LMJT", "MEM", "", true}}) {
    SCOPED_TRACE(c.typed + " over " + c.call);
    std::filesystem::remove_all("TEST.LOG");
    std::filesystem::remove_all("TEST.PAR");
    LoggerRun run;
    run.Open().Contact(c.call, "1", "YU").keys.Press(key::kUp);
    if (c.insertMode) run.keys.Press(key::kAltI);
    run.keys.Type(c.typed + "\r");
    if (c.typed == "CABRILLO") run.keys.Type("\r\r\r");  // the form's answers as offered
    ASSERT_EQ(run.Start(), Ended::ScriptOut);
    EXPECT_EQ(run.app.log.Slot(1).call.str(), c.call);
    EXPECT_EQ(RowText(run.app, 7, 15, 28), c.call + std::string(14 - c.call.size(), ' '));
    EXPECT_EQ(run.Column(), 14);
    if (c.file.empty()) {
      EXPECT_EQ(RowText(run.app, 25, 3, 24), "  Memory available for");
    } else {
      std::string text = ReadFileBytes(c.file);
      EXPECT_NE(text.find(c.call), std::string::npos) << text;
      EXPECT_EQ(text.find(c.typed), std::string::npos) << text;
    }
  }
  // A correction that only looks like one is still a correction.
  std::filesystem::remove_all("TEST.LOG");
  std::filesystem::remove_all("TEST.PAR");
  LoggerRun run;
  run.Open().Contact("YT1AA", "1", "YU").keys.Press(key::kUp).Type("YT1AB\r\r\r\r\r");
  ASSERT_EQ(run.Start(), Ended::ScriptOut);
  EXPECT_EQ(run.app.log.Slot(1).call.str(), "YT1AB");
}

TEST_F(LoggerTest, TheTypedLogNameFollowsThePromptRules) {
  struct Case {
    std::string typed;
    std::string name;
  };
  // Capitals as on the command line; a name cut to 8 is offered and taken by an empty line;
  // Esc clears a line typed.
  for (const Case& c : std::vector<Case>{{"te st\r", "TEST"},
                                         {"a.b\rx:\rok\r", "OK"},
                                         {"ABCDEFGHIJ\r\r", "ABCDEFGH"},
                                         {"abcdefghij\rshort\r", "SHORT"},
                                         {"   \r[x]\rlower\r", "LOWER"},
                                         {"a*\rq/\x1b"
                                          "fine\r",
                                          "FINE"}}) {
    LoggerRun run;
    run.keys.Type(c.typed);
    ASSERT_EQ(run.Start(std::nullopt), Ended::ScriptOut);  // stops in the header form
    EXPECT_EQ(run.app.names.logName, c.name) << c.typed;
    EXPECT_EQ(run.app.names.parFileName, c.name + ".PAR");
    EXPECT_EQ(run.app.names.logFileName, c.name + ".LOG");
  }
  LoggerRun shown;
  EXPECT_EQ(shown.Start(std::nullopt), Ended::ScriptOut);
  EXPECT_EQ(RowText(shown.app, 2, 1, 32), "Enter file name (max. 8 char) : ");
}

// A refused or cut name says so below the line typed, and the prompt follows again.
TEST_F(LoggerTest, ThePromptSaysWhatBecameOfTheName) {
  LoggerRun stopped;
  stopped.keys.Type("a.b\rabcdefghij\r");
  ASSERT_EQ(stopped.Start(std::nullopt), Ended::ScriptOut);
  EXPECT_EQ(RowText(stopped.app, 2, 1, 35), "Enter file name (max. 8 char) : a.b");
  EXPECT_EQ(RowText(stopped.app, 3, 1, 41), "A.B cannot be a log name (none of ( ) * +");
  EXPECT_EQ(RowText(stopped.app, 4, 1, 42), "Enter file name (max. 8 char) : abcdefghij");
  EXPECT_EQ(RowText(stopped.app, 5, 1, 68),
            "Cut to 8 characters: ABCDEFGH - Enter takes it, or type another name");
  EXPECT_EQ(RowText(stopped.app, 6, 1, 32), "Enter file name (max. 8 char) : ");
}

// A refusal longer than a row is broken between words (a name too long for a row, within
// it), and no row reaches the last column, where the terminal would wrap it.
TEST_F(LoggerTest, ARefusalFitsTheScreensRows) {
  struct Case {
    std::string typed;
    std::vector<std::string> rows;
  } cases[] = {
      {"my.log\r",
       {"MY.LOG cannot be a log name (none of ( ) * + , . / : ; < = > ? [ \\ ]), Esc", "leaves"}},
      {"." + std::string(90, 'x') + "\r",
       {"." + std::string(78, 'X'),
        std::string(12, 'X') + " cannot be a log name (none of ( ) * + , . / : ; < = > ? [ \\ ]),",
        "Esc leaves"}},
  };
  for (const Case& c : cases) {
    LoggerRun run;
    run.keys.Type(c.typed);
    ASSERT_EQ(run.Start(std::nullopt), Ended::ScriptOut);
    const int first = c.typed.size() > 47 ? 4 : 3;  // below the typed line, which may wrap
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(RowText(run.app, first + static_cast<int>(i), 1, 80),
                c.rows[i] + std::string(80 - c.rows[i].size(), ' '))
          << c.typed;
    }
    EXPECT_EQ(RowText(run.app, first + static_cast<int>(c.rows.size()), 1, 32),
              "Enter file name (max. 8 char) : ");
  }
}

// Ctrl-C, Ctrl-D or Esc on an empty line at the prompt, and Ctrl-C or Ctrl-D in the header
// form, end the run as the quit does, with nothing written in the directory.
TEST_F(LoggerTest, ThePromptAndTheHeaderFormCanBeLeft) {
  const std::string ctrlC(1, '\x03'), ctrlD(1, '\x04');
  struct Case {
    std::optional<std::string> name;
    std::string typed;
  };
  for (const Case& c : std::vector<Case>{{std::nullopt, ctrlC},
                                         {std::nullopt, "abc" + ctrlD},
                                         {std::nullopt, "a.b\r\x1b"},
                                         {std::nullopt, "new\r" + ctrlC},
                                         {"NEW", "YU1ABC\rBC\rJOHN" + ctrlD},
                                         {"NEW", "YU1ABC\rB" + ctrlC},
                                         {"NEW", "YU1ABC\rBC\rJOHN\rADDR\r\rB\r" + ctrlC}}) {
    LoggerRun run;
    run.keys.Type(c.typed);
    EXPECT_EQ(run.Start(c.name), Ended::Quit) << c.typed;
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path())) << c.typed;
  }
  // A lock file that was there before stays; the log is still new.
  test::WriteFileBytes("NEW.LCK", "");
  LoggerRun run;
  run.keys.Type(ctrlC);
  EXPECT_EQ(run.Start("NEW"), Ended::Quit);
  EXPECT_TRUE(std::filesystem::exists("NEW.LCK"));
  EXPECT_FALSE(std::filesystem::exists("NEW.PAR"));
}

TEST(LogNameTest, ValidNamesFormFileNames) {
  for (const char* good : {"TEST", "a", "ABCDEFGH", "KAL-2000", "x_y!", "\x80\x81"}) {
    EXPECT_TRUE(IsValidLogName(good)) << good;
  }
  for (std::string bad : {"",  "ABCDEFGHI", "a b", "a.b", "x:", "(", ")",  "*", "+",  ",",    "/",
                          ";", "<",         "=",   ">",   "?",  "[", "\\", "]", "\t", "a\x1f"}) {
    EXPECT_FALSE(IsValidLogName(bad)) << bad;
  }
}

TEST_F(LoggerTest, AnExistingLogIsLoadedAndContinued) {
  LoggerRun first;
  first.Open().Contact("YT1AA", "1", "YU").Contact("YT2BB", "2", "UC");
  ASSERT_EQ(first.Start(), Ended::ScriptOut);

  LoggerRun second;
  second.Open(false).Contact("YT3CC", "3", "YU");
  ASSERT_EQ(second.Start(), Ended::ScriptOut);
  EXPECT_EQ(ReadFileBytes("TEST.LOG"), RecordBytesOf({1, "YT1AA", "001", "YU", 2, "YU"}) +
                                           RecordBytesOf({2, "YT2BB", "002", "UC", 2, "UC"}) +
                                           RecordBytesOf({3, "YT3CC", "003", "YU", 2, ""}));
  EXPECT_EQ(second.app.tally.qsoCount[1], 3);
  EXPECT_EQ(second.Row(), 4);
}

class LogFullTest : public test::InTempDir {
 protected:
  // Memory for three log slots.
  static void SmallMemory(LoggerRun& run) { run.app.freeMemory = 3 * 90 + 50; }
};

// Below the last contact of a full log is a line whose call field takes commands only: the
// exports run there without erasing any contact's call, and a call typed there is refused.
TEST_F(LogFullTest, TheCommandLineBelowAFullLogRunsEveryCommand) {
  LoggerRun run;
  SmallMemory(run);
  run.Open().keys.Type("CHK\r");  // no partial call check over the notice
  run.Contact("YT1AA", "1", "YU").Contact("YT2BB", "2", "UC").Contact("YT3CC", "3", "AA");
  run.keys.Type("ADIF\rPRINTLOG\rRIG\rANT\r100\r45\rCABRILLO\r\r\r\rMEM\r");
  ASSERT_EQ(run.Start(), Ended::ScriptOut);
  ASSERT_EQ(run.app.log.capacity, 3);
  EXPECT_EQ(run.app.log.nextIndex, 4);
  EXPECT_EQ(run.app.log.currentIndex, 4);
  EXPECT_EQ(run.Row(), 4);
  EXPECT_EQ(run.Column(), 14);
  EXPECT_EQ(RowText(run.app, 10, 2, 60), std::string(59, ' '));
  EXPECT_EQ(RowText(run.app, 25, 3, 32), "  Memory available for 0 QSO`s");
  for (const char* file : {"TEST.ADI", "TEST.FIL", "TEST.CBR"}) {
    std::string text = ReadFileBytes(file);
    for (const char* call : {"YT1AA", "YT2BB", "YT3CC"}) {
      EXPECT_NE(text.find(call), std::string::npos) << file << " " << call;
    }
    for (const char* word : {"ADIF", "PRINTLOG", "CABRILLO", "MEM"}) {
      EXPECT_EQ(text.find(word), std::string::npos) << file << " " << word;
    }
  }
  EXPECT_EQ(run.app.log.Slot(1).call.str(), "YT1AA");
  EXPECT_EQ(run.app.log.Slot(3).call.str(), "YT3CC");
}

TEST_F(LogFullTest, ACallTypedOnTheCommandLineIsRefusedWithANotice) {
  for (const char* leave : {"\r", "\t", " "}) {
    SCOPED_TRACE(testing::PrintToString(leave));
    std::filesystem::remove_all("TEST.LOG");
    std::filesystem::remove_all("TEST.PAR");
    LoggerRun run;
    SmallMemory(run);
    run.Open().keys.Type("CHK\r");
    run.Contact("YT1AA", "1", "YU").Contact("YT2BB", "2", "UC").Contact("YT3CC", "3", "AA");
    run.keys.Type(std::string("YT4DD") + leave + "59");
    ASSERT_EQ(run.Start(), Ended::ScriptOut);
    EXPECT_EQ(ReadFileBytes("TEST.LOG").size(), 3 * kRecord);
    EXPECT_EQ(run.app.log.nextIndex, 4);
    EXPECT_EQ(run.app.log.currentIndex, 4);
    EXPECT_EQ(RowText(run.app, 19, 14, 37), " LOG FULL - NO MORE QSOS");
    EXPECT_EQ(AttrAt(run.app, 14, 19), 0x5F);
    // The call field was emptied and stayed open: what follows is typed into it.
    EXPECT_EQ(RowText(run.app, 10, 2, 60), "             59" + std::string(44, ' '));
    EXPECT_EQ(run.Column(), 16);
  }
}

TEST_F(LogFullTest, TheLastContactCanBeEditedAndTheRunQuit) {
  LoggerRun run;
  SmallMemory(run);
  run.Open().Contact("YT1AA", "1", "YU").Contact("YT2BB", "2", "UC").Contact("YT3CC", "3", "AA");
  run.keys.Press(key::kUp).Type("\r\r\r").Press(platform::kKeyBackspace).Type("9\r\r");
  run.keys.Press(key::kAltX).Type("y");  // from the command line, where the edit ended
  ASSERT_EQ(run.Start(), Ended::Quit);
  std::string file = ReadFileBytes("TEST.LOG");
  ASSERT_EQ(file.size(), 3 * kRecord);
  EXPECT_EQ(file.substr(2 * kRecord + 43, 4),
            "\x03"
            "009");
  EXPECT_EQ(run.app.log.nextIndex, 4);
}

TEST_F(LogFullTest, MemoryForNoSlotEndsAtOnceWithTheMemoryError) {
  LoggerRun run;
  run.app.freeMemory = 89;
  run.keys.Type(kHeaderForm);
  try {
    RunLogger(run.app, "TEST");
    ADD_FAILURE() << "RunLogger returned";
  } catch (const platform::FatalError& error) {
    EXPECT_EQ(error.code, platform::kErrorOutOfMemory);
  }
  EXPECT_EQ(run.keys.KeysLeft(), kHeaderForm.size());  // nothing was asked
  EXPECT_FALSE(std::filesystem::exists("TEST.PAR"));
}

TEST_F(LogFullTest, AFullLogAtStartUpSaysSoAndKeepsTheRecordsBeyondMemory) {
  {
    LoggerRun run;
    run.Open();
    for (int i = 1; i <= 5; ++i) run.Contact("YT" + std::to_string(i) + "AA", "1", "YU");
    ASSERT_EQ(run.Start(), Ended::ScriptOut);
  }
  std::string before = ReadFileBytes("TEST.LOG");
  ASSERT_EQ(before.size(), 5 * kRecord);
  LoggerRun run;
  SmallMemory(run);
  run.Open(false);
  ASSERT_EQ(run.Start(), Ended::ScriptOut);
  EXPECT_EQ(run.app.log.recordsNotLoaded, 2u);
  EXPECT_EQ(RowText(run.app, 19, 14, 41), " LOG FULL: 2 QSOS NOT LOADED");
  EXPECT_EQ(run.app.log.currentIndex, 4);  // on the command line below the last contact
  EXPECT_EQ(run.Row(), 4);

  LoggerRun quit;
  SmallMemory(quit);
  quit.Open(false).keys.Press(key::kAltX).Type("y");
  ASSERT_EQ(quit.Start(), Ended::Quit);
  EXPECT_EQ(ReadFileBytes("TEST.LOG"), before);  // the rewrite keeps what did not fit
}

}  // namespace
}  // namespace kal::control
