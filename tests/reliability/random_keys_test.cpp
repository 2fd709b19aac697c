// Hostile keys: a long seeded stream of every kind of key through the whole program on the
// headless terminal, with the run's invariants checked before every key is read. A confirmed
// quit starts the program again on the files it left, so the stream also runs through many
// quits and start-ups.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "control/app.h"
#include "control/startup.h"
#include "core/contest_header.h"
#include "core/qso_record.h"
#include "platform/files/file_ops.h"
#include "platform/terminal/keys.h"
#include "scoring/score_tally.h"
#include "test_support.h"

namespace kal {
namespace {

using platform::KeyCode;
namespace scan = platform::scan;

struct InvariantBroken {
  std::string what;
};

// Keys as a readable text: extended keys as [scan code], other control keys as <code>.
std::string KeysText(const std::deque<KeyCode>& keys) {
  std::ostringstream out;
  for (KeyCode k : keys) {
    if ((k & 0xFF) == 0) {
      out << "[" << (k >> 8) << "]";
    } else if (k >= 32 && k < 127) {
      out << static_cast<char>(k);
    } else {
      out << "<" << k << ">";
    }
  }
  return out.str();
}

// The STATISTICS window, screen columns 62-80 of rows 2-23: each row's text, then its
// attributes.
std::string StatisticsWindow(const App& app) {
  std::ostringstream out;
  for (int row = 2; row <= 23; ++row) {
    out << test::RowText(app, row, 62, 80) << " |";
    for (int column = 62; column <= 80; ++column) out << ' ' << int{test::AttrAt(app, column, row)};
    out << "\n";
  }
  return out.str();
}

// Every scan code of keys.h: all the keys the program knows.
constexpr std::array<uint8_t, 51> kKnownScans = {
    scan::kAltQ,  scan::kAltW,    scan::kAltE,     scan::kAltR, scan::kAltT,  scan::kAltY,
    scan::kAltU,  scan::kAltI,    scan::kAltO,     scan::kAltP, scan::kAltA,  scan::kAltS,
    scan::kAltD,  scan::kAltF,    scan::kAltG,     scan::kAltH, scan::kAltJ,  scan::kAltK,
    scan::kAltL,  scan::kAltZ,    scan::kAltX,     scan::kAltC, scan::kAltV,  scan::kAltB,
    scan::kAltN,  scan::kAltM,    scan::kF1,       scan::kF2,   scan::kF8,    scan::kF10,
    scan::kHome,  scan::kUp,      scan::kPgUp,     scan::kLeft, scan::kRight, scan::kEnd,
    scan::kDown,  scan::kPgDn,    scan::kIns,      scan::kDel,  scan::kAltF1, scan::kAltF2,
    scan::kAltF8, scan::kCtrlEnd, scan::kCtrlHome, scan::kAlt1, scan::kAlt2,  scan::kAlt3,
    scan::kAlt4,  scan::kUp,      scan::kDown};

constexpr std::string_view kTypedChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/ abcdxyz.-";
constexpr std::array<std::string_view, 8> kDistricts = {"AD", "BC", "KB", "UC",
                                                        "ZZ", "VT", "QQ", "X"};
constexpr std::array<std::string_view, 11> kCommands = {
    "LIST", "MEM", "CHK", "DBASE", "HELP", "MULT", "ADIF", "CABRILLO", "TIME", "RATE", "CHECKLOG"};

// The headless terminal with a seeded key stream behind it. Before every read it checks the
// run's invariants; it hands out keys in chunks so that the program's own polling (KeyWaiting)
// sees keys typed ahead as on the real keyboard.
class KeyStorm final : public platform::Terminal {
 public:
  KeyStorm(platform::FakeClock& clock, uint32_t seed, int keys)
      : inner_(clock), random_(seed), keysLeft_(keys) {}

  void Watch(const App* app) { app_ = app; }
  int KeysGiven() const { return keysGiven_; }

  void Present(const platform::ScreenCells& cells, int column, int row,
               platform::CursorStyle style) override {
    inner_.Present(cells, column, row, style);
  }
  void Beep() override { inner_.Beep(); }
  std::optional<KeyCode> ReadKey(int timeoutMs) override {
    if (app_ != nullptr) Check(*app_);
    if (inner_.KeysLeft() == 0 && keysLeft_ > 0) NextChunk();
    std::optional<KeyCode> key = inner_.ReadKey(timeoutMs);
    if (key) {
      ++keysGiven_;
      recent_.push_back(*key);
      if (recent_.size() > 40) recent_.pop_front();
    }
    return key;
  }

  // The last keys handed out, for the report of a broken invariant.
  std::string Recent() const { return KeysText(recent_); }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  void Key(KeyCode k) {
    inner_.Press(k);
    --keysLeft_;
  }
  void Text(std::string_view text) {
    for (char ch : text) Key(static_cast<uint8_t>(ch));
  }

  KeyCode OneKey() {
    int roll = Pick(100);
    if (roll < 35)
      return static_cast<uint8_t>(kTypedChars[static_cast<size_t>(Pick(kTypedChars.size()))]);
    if (roll < 47) return platform::kKeyEnter;
    if (roll < 52) return platform::kKeyTab;
    if (roll < 57) return platform::kKeySpace;
    if (roll < 61) return platform::kKeyEsc;
    if (roll < 65) return platform::kKeyBackspace;
    if (roll < 92)
      return platform::ExtendedKey(kKnownScans[static_cast<size_t>(Pick(kKnownScans.size()))]);
    if (roll < 96) return platform::ExtendedKey(static_cast<uint8_t>(1 + Pick(255)));
    return static_cast<KeyCode>(1 + Pick(255));
  }

  void NextChunk() {
    int roll = Pick(100);
    if (roll < 80) {
      Key(OneKey());
    } else if (roll < 85) {
      // A long run of one key: held down, or a stuck key.
      KeyCode k = OneKey();
      for (int n = 20 + Pick(400); n > 0; --n) Key(k);
    } else if (roll < 93) {
      // A whole contact, so that the log grows (to its end when the slots are few).
      std::string call = "YU" + std::to_string(Pick(10)) + static_cast<char>('A' + Pick(26)) +
                         static_cast<char>('A' + Pick(26));
      Text(call + "\r\r\r" + std::to_string(Pick(2000)) + "\r");
      Text(kDistricts[static_cast<size_t>(Pick(kDistricts.size()))]);
      Text("\r");
    } else if (roll < 97) {
      Text(kCommands[static_cast<size_t>(Pick(kCommands.size()))]);
      Text("\r");
    } else if (roll < 98) {
      // The print dialog wants a page length of 30 to 70, which random keys seldom type.
      Text("PRINTLOG\rRIG\rANTENNA\r100\r" + std::to_string(30 + Pick(41)) + "\r");
    } else {
      // Time passes (clock, worked time, screen saver), then a key: the script never ends
      // on a pause while keys are left.
      inner_.Wait(Pick(4000));
      Key(OneKey());
    }
  }

  void Check(const App& app) {
    const core::ContestLog& log = app.log;
    if (log.records.empty()) return;  // start-up has not made the slots yet
    auto require = [&](bool holds, const char* what) {
      if (!holds) {
        std::ostringstream out;
        out << what << " after " << keysGiven_ << " keys: currentIndex " << log.currentIndex
            << ", nextIndex " << log.nextIndex << ", capacity " << log.capacity << ", currentRow "
            << int{app.view.currentRow} << "; last keys " << Recent();
        throw InvariantBroken{out.str()};
      }
    };
    require(log.currentIndex >= 1 && log.currentIndex <= log.nextIndex, "currentIndex range");
    require(log.nextIndex <= log.capacity + 1, "nextIndex beyond the slots");
    require(app.view.currentRow >= 1 && app.view.currentRow <= 11, "currentRow range");
    require(app.view.currentRow <= log.currentIndex, "currentRow above the first contact");
    struct stat info {};
    uint64_t bytes = ::stat("TEST.LOG", &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    require(bytes == core::kRecordBytes * (log.nextIndex - 1u),
            "the log file does not hold exactly the saved contacts");
  }

  platform::HeadlessTerminal inner_;
  std::mt19937 random_;
  int keysLeft_;
  int keysGiven_ = 0;
  const App* app_ = nullptr;
  std::deque<KeyCode> recent_;
};

struct StormCase {
  uint32_t seed;
  uint32_t freeMemory;  // bytes div 90 gives the slots
  bool dbaseOn;
  bool chkOn;
};

class RandomKeysTest : public test::InTempDir, public ::testing::WithParamInterface<StormCase> {};

constexpr int kKeys = 100'000;

TEST_P(RandomKeysTest, HundredThousandKeysBreakNoInvariant) {
  const StormCase& storm = GetParam();
  core::ParameterValues values;
  values.header.ownCall.assign("YU1ABC");
  values.header.ownDistrict.assign("BC");
  values.header.category.assign("B");
  values.dbaseOn = storm.dbaseOn;
  values.chkOn = storm.chkOn;
  test::WriteFileBytes("TEST.PAR", core::ParameterFileText(values));

  platform::FakeClock clock{test::kTestUtcMicros};
  KeyStorm keys(clock, storm.seed, kKeys);
  int starts = 0;
  for (bool running = true; running;) {
    App app(keys, clock);
    app.freeMemory = storm.freeMemory;
    app.random.seed(storm.seed + static_cast<uint32_t>(starts));
    console::StartConsole(app.console, keys, clock);
    keys.Watch(&app);
    ++starts;
    try {
      control::RunLogger(app, std::string("TEST"));
      ADD_FAILURE() << "RunLogger returned";
      running = false;
    } catch (const platform::ScriptExhausted&) {
      running = false;
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, 0);
      // The rewrite at quit keeps exactly the saved contacts.
      EXPECT_EQ(std::filesystem::file_size("TEST.LOG"),
                core::kRecordBytes * (app.log.nextIndex - 1u));
    } catch (const InvariantBroken& broken) {
      ADD_FAILURE() << "seed " << storm.seed << ": " << broken.what;
      running = false;
    } catch (const platform::FatalError& error) {
      ADD_FAILURE() << "seed " << storm.seed << ": " << platform::FatalReportLine(error)
                    << " after " << keys.KeysGiven() << " keys; last keys " << keys.Recent();
      running = false;
    }
    keys.Watch(nullptr);
  }
  // The stream really went through: most keys were read, and the program was quit and
  // started again on its own files.
  EXPECT_GT(keys.KeysGiven(), kKeys * 9 / 10);
  EXPECT_GT(starts, 1);
  RecordProperty("starts", starts);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeysTest,
                         ::testing::Values(StormCase{1, 1'000'000, false, true},
                                           StormCase{2, 90 * 40, true, true},
                                           StormCase{3, 90 * 15, true, false}),
                         [](const ::testing::TestParamInfo<StormCase>& param) {
                           return "Seed" + std::to_string(param.param.seed);
                         });

// Entries and corrections as an operator makes them: each action starts and ends in the empty
// call field of the entry line. Keys are handed out one at a time, only when the program waits
// for one, so nothing is typed ahead. Between actions the tallies must equal a count of the
// stored contacts; after the last one the statistics window is kept, the log printed and the
// run quit.
class CorrectionScript final : public platform::Terminal {
 public:
  CorrectionScript(platform::FakeClock& clock, uint32_t seed, int actions)
      : inner_(clock), random_(seed), actionsLeft_(actions) {
    // The help page and the "TIME OK?" dialog of the start-up.
    Key(platform::kKeyEsc);
    Key(platform::kKeyEsc);
  }

  void Watch(const App* app) { app_ = app; }
  const std::string& StatisticsAtEnd() const { return statisticsAtEnd_; }
  int Corrections() const { return corrections_; }
  // The last keys handed out, for the report of a failure.
  std::string Recent() const { return KeysText(recent_); }

  void Present(const platform::ScreenCells& cells, int column, int row,
               platform::CursorStyle style) override {
    inner_.Present(cells, column, row, style);
  }
  void Beep() override {}
  std::optional<KeyCode> ReadKey(int timeoutMs) override {
    if (timeoutMs == 0) return std::nullopt;  // the operator waits for the screen
    if (queue_.empty()) NextAction();
    KeyCode k = queue_.front();
    queue_.pop_front();
    recent_.push_back(k);
    if (recent_.size() > 60) recent_.pop_front();
    return k;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  template <typename T, size_t N>
  const T& OneOf(const std::array<T, N>& choices) {
    return choices[static_cast<size_t>(Pick(static_cast<int>(N)))];
  }
  void Key(KeyCode k) { queue_.push_back(k); }
  void Text(std::string_view text) {
    for (char ch : text) Key(static_cast<uint8_t>(ch));
  }
  void Keys(KeyCode k, int times) {
    for (; times > 0; --times) Key(k);
  }

  static constexpr std::array<std::string_view, 10> kCalls = {
      "YT1AA", "YT1AA/P", "YU1BB", "YU2CC", "S51DD", "9A1EE", "E71FF", "YU7GG", "Z31HH", "YT1AA"};
  // Codes of the built-in district table, with the station's own district BC.
  static constexpr std::array<std::string_view, 6> kDistricts = {"AD", "BC", "KB",
                                                                 "UC", "VT", "YU"};
  static constexpr std::array<KeyCode, 5> kBandAndPeriodKeys = {
      platform::key::kAltF1, platform::key::kAltF2, platform::key::kAlt1, platform::key::kAlt2,
      platform::key::kAlt3};

  // The page keys from a line back to the entry line (eleven lines a page).
  void PagesDownFrom(int line) {
    Keys(platform::key::kPgDn, (app_->log.nextIndex - line + 10) / 11);
  }

  void NewContact() {
    Text(OneOf(kCalls));
    if (Pick(4) == 0) Key(OneOf(kBandAndPeriodKeys));
    Text("\r\r\r" + std::to_string(1 + Pick(500)) + "\r");
    Text(OneOf(kDistricts));
    Text("\r");
  }

  // One correction of contact k, from its call field back to the entry line; completing the
  // line again is the re-score.
  void Correct(int k) {
    ++corrections_;
    Key(platform::key::kAlt4);
    Text(std::to_string(k) + "\r");
    const int what = Pick(4);
    if (what == 0) {
      Keys(platform::kKeyBackspace, 14);
      Text(OneOf(kCalls));
    } else if (what == 1) {
      Text(" \r");  // the call checked, then the number and the district field
      Keys(platform::kKeyBackspace, 2);
      Text(OneOf(kDistricts));
      if (Pick(2) == 0) {
        Text("\r");  // completed
        PagesDownFrom(k + 1);
      } else {
        // Left by the page keys, the change kept in memory; on the entry line, whose call is
        // empty, the cycle goes on in the call field.
        PagesDownFrom(k);
      }
      return;
    } else if (what == 2) {
      Key(OneOf(kBandAndPeriodKeys));
    } else {
      Key(platform::key::kAltF8);
    }
    switch (Pick(3)) {
      case 0:
        Text("\r\r\r\r\r");  // completed again
        PagesDownFrom(k + 1);
        break;
      case 1:
        PagesDownFrom(k);  // browsed away from the call field
        break;
      default:
        Text("\r");  // the call checked, then browsed away from the report field
        PagesDownFrom(k);
        Key(platform::kKeyTab);
        break;
    }
  }

  void Require(bool holds, const std::string& what) {
    if (!holds) throw InvariantBroken{what + "; last keys " + Recent()};
  }

  // Between actions: on the empty entry line, the tallies a count of the stored contacts.
  void CheckCounted() {
    const core::ContestLog& log = app_->log;
    Require(log.currentIndex == log.nextIndex && app_->log.Slot(log.currentIndex).call.empty(),
            "not back on the empty entry line (line " + std::to_string(log.currentIndex) + " of " +
                std::to_string(log.nextIndex) + ")\n" + test::ScreenText(*app_));
    std::vector<core::QsoRecord> stored(log.records.begin(),
                                        log.records.begin() + (log.nextIndex - 1));
    scoring::ScoreTally counted;
    scoring::WorkedDistricts worked;
    scoring::CountContacts(stored, app_->header.ownDistrict.view(), counted, worked);
    Require(counted == app_->tally, "the tallies differ from a count of the log");
    for (int p = 1; p <= scoring::kPeriods; ++p) {
      for (int b = 1; b <= scoring::kBands; ++b) {
        for (int j = 0; j < scoring::kWorkedSlots; ++j) {
          Require(worked.list[p][b][j] == app_->worked.list[p][b][j].view(),
                  "the worked districts differ from a count of the log");
        }
      }
    }
  }

  void NextAction() {
    if (ending_ == Ending::Done) throw platform::ScriptExhausted();
    CheckCounted();
    if (ending_ == Ending::Quit) {
      statisticsAtEnd_ = StatisticsWindow(*app_);
      Text("PRINTLOG\rRIG\rANTENNA\r100\r60\r");
      Key(platform::key::kAltX);
      Text("y");
      ending_ = Ending::Done;
      return;
    }
    if (actionsLeft_-- <= 0) {
      // The band and period of the last contact, as a fresh start shows them.
      const core::QsoRecord& last = app_->log.Slot(app_->log.nextIndex - 1);
      Key(core::BandIndex(last.band.view()) == 1 ? platform::key::kAltF1 : platform::key::kAltF2);
      Key(platform::ExtendedKey(static_cast<uint8_t>(scan::kAlt1 + last.period - 1)));
      ending_ = Ending::Quit;
      return;
    }
    const int stored = app_->log.nextIndex - 1;
    const int roll = Pick(100);
    if (stored == 0 || roll < 50) {
      NewContact();
    } else if (roll < 92) {
      Correct(1 + Pick(stored));
    } else {
      Key(OneOf(kBandAndPeriodKeys));  // on the empty entry line
    }
  }

  enum class Ending { No, Quit, Done };
  platform::HeadlessTerminal inner_;
  std::mt19937 random_;
  int actionsLeft_;
  int corrections_ = 0;
  Ending ending_ = Ending::No;
  const App* app_ = nullptr;
  std::deque<KeyCode> queue_;
  std::deque<KeyCode> recent_;
  std::string statisticsAtEnd_;
};

class CorrectionsTest : public test::InTempDir, public ::testing::WithParamInterface<uint32_t> {
 protected:
  static void WriteParameters() {
    core::ParameterValues values;
    values.header.ownCall.assign("YU1ABC");
    values.header.ownDistrict.assign("BC");
    values.header.category.assign("B");
    test::WriteFileBytes("TEST.PAR", core::ParameterFileText(values));
  }
};

TEST_P(CorrectionsTest, AfterEntriesAndCorrectionsTheStatisticsEqualAFreshStart) {
  WriteParameters();
  platform::FakeClock clock{test::kTestUtcMicros};
  CorrectionScript keys(clock, GetParam(), 400);
  {
    App app(keys, clock);
    app.freeMemory = 1'000'000;
    console::StartConsole(app.console, keys, clock);
    keys.Watch(&app);
    try {
      control::RunLogger(app, std::string("TEST"));
      ADD_FAILURE() << "RunLogger returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, 0);
    } catch (const InvariantBroken& broken) {
      FAIL() << "seed " << GetParam() << ": " << broken.what;
    } catch (const platform::ScriptExhausted&) {
      FAIL() << "seed " << GetParam() << ": no quit; last keys " << keys.Recent() << "\n"
             << test::ScreenText(app);
    }
    keys.Watch(nullptr);
    EXPECT_GT(app.log.nextIndex, 100);
  }
  EXPECT_GT(keys.Corrections(), 100);
  const std::string printed = test::ReadFileBytes("TEST.FIL");

  // A fresh start on the files written at quit, and its print of the log.
  test::TestApp fresh;
  fresh.app.freeMemory = 1'000'000;
  fresh.terminal.Press(platform::kKeyEsc).Press(platform::kKeyEsc);
  fresh.terminal.Type("PRINTLOG\rRIG\rANTENNA\r100\r60\r");
  EXPECT_THROW(control::RunLogger(fresh.app, std::string("TEST")), platform::ScriptExhausted);
  EXPECT_EQ(StatisticsWindow(fresh.app), keys.StatisticsAtEnd());
  EXPECT_EQ(test::ReadFileBytes("TEST.FIL"), printed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CorrectionsTest, ::testing::Values(11u, 12u, 13u));

}  // namespace
}  // namespace kal
