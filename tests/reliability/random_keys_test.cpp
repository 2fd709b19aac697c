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

#include "app.h"
#include "console/console.h"
#include "control/startup.h"
#include "core/contest_header.h"
#include "core/qso_record.h"
#include "platform/file_ops.h"
#include "test_support.h"

namespace kal {
namespace {

using platform::KeyCode;
namespace scan = platform::scan;

struct InvariantBroken {
  std::string what;
};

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
  std::string Recent() const {
    std::ostringstream out;
    for (KeyCode k : recent_) {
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
            << int{app.run.currentRow} << "; last keys " << Recent();
        throw InvariantBroken{out.str()};
      }
    };
    require(log.currentIndex >= 1 && log.currentIndex <= log.nextIndex, "currentIndex range");
    require(log.nextIndex <= log.capacity + 1, "nextIndex beyond the slots");
    require(app.run.currentRow >= 1 && app.run.currentRow <= 11, "currentRow range");
    require(app.run.currentRow <= log.currentIndex, "currentRow above the first contact");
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

}  // namespace
}  // namespace kal
