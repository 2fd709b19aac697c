// Rig control on the headless terminal: the band following the radio, the rig status line,
// the band keys and typed frequencies tuning it, and the frequency each contact keeps.
#include "control/rig_control.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "control/app.h"
#include "control/log_outputs.h"
#include "control/run_end.h"
#include "control/startup.h"
#include "core/frequency_file.h"
#include "output/adif.h"
#include "output/cabrillo.h"
#include "platform/files/file_ops.h"
#include "platform/headless/fake_radio.h"
#include "platform/headless/headless_terminal.h"
#include "screens/main_screen.h"
#include "test_support.h"

namespace kal::control {
namespace {

using platform::kKeyEsc;
namespace key = platform::key;
using test::AttrAt;
using test::ReadFileBytes;
using test::RowText;

constexpr std::string_view kHeaderForm = "YU1ABC\rBC\rJOHN\rADDR\r\rB\r\r";
constexpr int kTickWaitMs = 200;  // a few ticks of the fake clock

// The headless terminal, with changes of the radio made when the script reaches them.
class RadioScriptTerminal final : public platform::Terminal {
 public:
  explicit RadioScriptTerminal(platform::HeadlessTerminal& inner) : inner_(inner) {}
  // Runs the action once every script step queued so far has been used.
  void AtThisPoint(std::function<void()> action) {
    actions_.push_back({stepsQueued_(), std::move(action)});
  }
  std::function<size_t()> stepsQueued_;
  size_t totalSteps = 0;

  void Present(const platform::ScreenCells& cells, int column, int row,
               platform::CursorStyle style) override {
    inner_.Present(cells, column, row, style);
  }
  std::optional<platform::KeyCode> ReadKey(int timeoutMs) override {
    size_t used = totalSteps - inner_.KeysLeft();
    while (!actions_.empty() && actions_.front().first <= used) {
      actions_.front().second();
      actions_.erase(actions_.begin());
    }
    return inner_.ReadKey(timeoutMs);
  }
  void Beep() override { inner_.Beep(); }
  void PostWake() override { inner_.PostWake(); }
  bool TakeWake() override { return inner_.TakeWake(); }

 private:
  platform::HeadlessTerminal& inner_;
  std::vector<std::pair<size_t, std::function<void()>>> actions_;
};

struct RigRun {
  platform::FakeClock clock{test::kTestUtcMicros};
  platform::HeadlessTerminal keys{clock};
  RadioScriptTerminal terminal{keys};
  App app{terminal, clock};
  platform::FakeRadio radio;
  size_t steps = 0;

  // Each run starts on a new log: the files of an earlier run in the test are removed.
  explicit RigRun(bool withRadio = true) {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      std::filesystem::remove_all(entry.path());
    }
    console::StartConsole(app.console, terminal, clock);
    app.freeMemory = 1'000'000;
    if (withRadio) app.rig.radio = &radio;
    terminal.stepsQueued_ = [this] { return steps; };
  }
  RigRun& Open() { return Type(kHeaderForm).Press(kKeyEsc).Press(kKeyEsc); }
  RigRun& Type(std::string_view text) {
    keys.Type(text);
    steps += text.size();
    return *this;
  }
  RigRun& Press(platform::KeyCode key) {
    keys.Press(key);
    ++steps;
    return *this;
  }
  // Lets the periodic tick run a few times.
  RigRun& Ticks() {
    keys.Wait(kTickWaitMs);
    ++steps;
    return *this;
  }
  // From this point of the script on, the radio answers so.
  RigRun& Radio(int64_t hz, std::string mode) {
    terminal.AtThisPoint([this, hz, mode] { radio.Answer(hz, mode); });
    return *this;
  }
  RigRun& Contact(std::string_view call, std::string_view number, std::string_view district) {
    return Type(call).Type("\r\r\r").Type(number).Type("\r").Type(district).Type("\r");
  }
  void Start() {
    terminal.totalSteps = steps;
    try {
      RunLogger(app, "TEST");
    } catch (const platform::ScriptExhausted&) {
      return;
    } catch (const platform::FatalError& error) {
      ADD_FAILURE() << "fatal error " << error.code << " at " << error.place;
    }
  }
  std::string Status() const { return RowText(app, kRigStatusRow, kRigStatusColumn, 80); }
  // The band of the entry line (screen columns 46-47).
  std::string EntryBand() const { return RowText(app, app.view.currentRow + 6, 46, 47); }
};

class RigControlTest : public test::InTempDir {};

TEST_F(RigControlTest, TheNewLineTakesTheRadiosBandAndTheStatusShowsIt) {
  RigRun run;
  run.radio.Answer(7'085'500, "USB");
  run.Open().Ticks();
  run.Start();
  EXPECT_EQ(run.app.slot.currentBand, 2);
  EXPECT_EQ(run.EntryBand(), "40");
  EXPECT_EQ(run.Status(), "  7085.5 kHz USB   ");
  EXPECT_EQ(AttrAt(run.app, kRigStatusColumn + 14, kRigStatusRow), kRigStatusAttr);
}

TEST_F(RigControlTest, ABandChangeOfTheRadioChecksTheTypedCallOnTheNewBand) {
  RigRun run;
  run.radio.Answer(3'650'000, "LSB");
  // DL1ABC on 80 m, then typed again: a duplicate while the radio stays on 80 m ...
  run.Open().Ticks().Contact("DL1ABC", "1", "AD").Type("DL1ABC").Press(key::kIns);
  run.Start();
  ASSERT_TRUE(run.app.view.lastDupe);

  // ... and none once the radio is on 40 m: the line's band changed and the check ran again.
  RigRun moved;
  moved.radio.Answer(3'650'000, "LSB");
  moved.Open().Ticks().Contact("DL1ABC", "1", "AD").Type("DL1ABC").Press(key::kIns);
  moved.Radio(7'090'000, "LSB").Ticks();
  moved.Start();
  EXPECT_EQ(moved.app.slot.currentBand, 2);
  EXPECT_EQ(moved.app.log.Current().band.str(), "40");
  EXPECT_EQ(moved.app.log.Current().call.str(), "DL1ABC");
  EXPECT_FALSE(moved.app.view.lastDupe);
  EXPECT_EQ(moved.app.log.Current().points, 2);
  EXPECT_EQ(moved.app.log.Slot(1).band.str(), "80");
  EXPECT_EQ(moved.EntryBand(), "40");
}

// The radio moves to the other band while a field of the new line is half typed: the line
// takes the band and the frequency, and every character lands where it was typed.
TEST_F(RigControlTest, TheRadioMovingMidFieldChangesNeitherTheCursorNorTheTypedText) {
  struct Case {
    const char* field;
    std::string before, after;  // typed before and after the radio moves
  } cases[] = {
      {"call", "S52", "OQM\r\r\r123\rAD\r"},
      {"report sent", "S52OQM\r5", "7\r\r123\rAD\r"},
      {"report received", "S52OQM\r\r5", "8\r123\rAD\r"},
      {"number", "S52OQM\r\r\r1", "23\rAD\r"},
      {"district", "S52OQM\r\r\r123\rA", "D\r"},
  };
  for (bool tickBetween : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.field << (tickBetween ? ", a tick between" : ""));
      RigRun run;
      run.radio.Answer(3'600'000, "LSB");
      run.Open().Ticks().Type(c.before).Radio(7'050'000, "LSB");
      if (tickBetween) run.Ticks();
      run.Type(c.after);
      run.Start();
      ASSERT_EQ(run.app.log.nextIndex, 2);
      const core::QsoRecord& saved = run.app.log.Slot(1);
      EXPECT_EQ(saved.call.str(), "S52OQM");
      EXPECT_EQ(saved.rstSent.str(), c.field == std::string("report sent") ? "57" : "59");
      EXPECT_EQ(saved.rstReceived.str(), c.field == std::string("report received") ? "58" : "59");
      EXPECT_EQ(saved.numberReceived.str(), "123");
      EXPECT_EQ(saved.district.str(), "AD");
      EXPECT_EQ(saved.band.str(), "40");
      EXPECT_EQ(saved.points, 2);
      EXPECT_EQ(ReadFileBytes("TEST.FRQ"), core::FrequencyEntry(7'050'000, saved));
      EXPECT_EQ(run.app.slot.currentBand, 2);
    }
  }
}

// Only a move in the middle of the call when the tick sees it: the cursor stays behind the
// typed text on the screen, in overwrite mode as in insert mode.
TEST_F(RigControlTest, TheCursorStaysBehindTheTypedCallWhenTheRadioMoves) {
  for (bool insert : {false, true}) {
    RigRun run;
    run.radio.Answer(3'600'000, "LSB");
    run.Open().Ticks();
    if (insert) run.Press(key::kAltI);
    run.Type("S52O").Radio(7'050'000, "LSB").Ticks();
    run.Start();
    EXPECT_EQ(run.EntryBand(), "40");
    EXPECT_EQ(run.app.log.Current().call.str(), "S52O");
    EXPECT_EQ(console::CursorColumn(run.app.console), screens::kCallColumn + 4) << insert;
    EXPECT_EQ(run.app.editor.cursorPos, 5) << insert;
  }
}

// A move into a band where the call is a duplicate, after the call field was left: the line
// loses its points there, and gets them back when the radio returns.
TEST_F(RigControlTest, TheRadioMovingAfterTheCallRechecksTheDuplicate) {
  for (bool back : {false, true}) {
    RigRun run;
    run.radio.Answer(7'050'000, "LSB");
    run.Open().Ticks().Contact("DL1ABC", "1", "AD");
    run.Radio(3'600'000, "LSB").Ticks().Type("DL1ABC\r\r\r2\r");
    run.Radio(7'050'000, "LSB").Ticks();
    if (back) run.Radio(3'600'000, "LSB").Ticks();
    run.Type("AD\r");
    run.Start();
    ASSERT_EQ(run.app.log.nextIndex, 3);
    EXPECT_EQ(run.app.log.Slot(2).band.str(), back ? "80" : "40");
    EXPECT_EQ(run.app.log.Slot(2).points, back ? 2 : 0);
  }
}

TEST_F(RigControlTest, BandAndPeriodKeysCheckTheTypedCallOnTheNewBandAndPeriod) {
  for (platform::KeyCode change : {key::kAltF2, key::kAlt2}) {
    RigRun run(false);
    run.Open().Contact("DL1ABC", "1", "AD").Type("DL1ABC").Press(key::kIns).Press(change);
    run.Start();
    EXPECT_FALSE(run.app.view.lastDupe);
    EXPECT_EQ(run.app.log.Current().points, 2) << change;
  }
}

TEST_F(RigControlTest, OutOfBandLeavesTheBandAndWarns) {
  RigRun run;
  run.radio.Answer(14'074'000, "USB");
  run.Open().Ticks();
  run.Start();
  EXPECT_EQ(run.app.slot.currentBand, 1);
  EXPECT_EQ(run.Status(), "  14074 OUT OF BAND");
  EXPECT_EQ(AttrAt(run.app, kRigStatusColumn + 8, kRigStatusRow), kRigWarningAttr);
}

// A reading built field by field (GCC 12 warns falsely about a braced one in a table).
platform::RadioReading Reading(platform::RadioState state, int64_t hz, const char* mode,
                               platform::RadioFault fault = platform::RadioFault::None) {
  platform::RadioReading reading;
  reading.state = state;
  reading.fault = fault;
  reading.frequencyHz = hz;
  reading.mode = mode;
  return reading;
}

TEST_F(RigControlTest, StatusLineForEachKindOfReading) {
  using platform::RadioFault;
  using platform::RadioState;
  struct Case {
    platform::RadioReading reading;
    std::string text;
    int flaggedColumn;  // a cell (0-based) in the warning colours, or -1
  };
  const std::vector<Case> cases = {
      {Reading(RadioState::Answering, 3'700'000, "LSB"), "  3700.0 kHz LSB   ", -1},
      {Reading(RadioState::Answering, 7'040'000, "CW"), "  7040.0 kHz CW    ", 13},
      {Reading(RadioState::Answering, 7'100'040, "PKTUSB"), "  7100.0 kHz PKTUSB", 13},
      {Reading(RadioState::Answering, 7'200'000, ""), "  7200.0 kHz ?     ", 13},
      {Reading(RadioState::NoAnswer, 0, ""), " RIG: NO ANSWER    ", 1},
      {Reading(RadioState::Connecting, 0, ""), " RIG: CONNECTING   ", -1},
      {Reading(RadioState::NoAnswer, 0, "", RadioFault::NoSuchPort), " RIG: NO SUCH PORT ", 1},
      {Reading(RadioState::NoAnswer, 0, "", RadioFault::PortDenied), " RIG: NO PERMISSION", 18},
      {Reading(RadioState::NoAnswer, 0, "", RadioFault::UnknownHost), " RIG: UNKNOWN HOST ", 1},
  };
  for (const Case& c : cases) {
    auto cells = RigStatusCells(c.reading);
    std::string text;
    for (const auto& cell : cells) text += static_cast<char>(cell.ch);
    EXPECT_EQ(text, c.text);
    for (int i = 0; i < kRigStatusWidth; ++i) {
      bool flagged = cells[static_cast<std::size_t>(i)].attr == kRigWarningAttr;
      if (i == c.flaggedColumn) {
        EXPECT_TRUE(flagged) << c.text << " cell " << i;
      }
      if (c.flaggedColumn < 0) {
        EXPECT_FALSE(flagged) << c.text << " cell " << i;
      }
    }
  }
}

// The radio keyed from outside (a run killed mid-message, its own switch): the rig status
// says so in red on the main screen and over the help page, until the radio is unkeyed. The
// program's own PTT (the keyer) is no alarm.
TEST_F(RigControlTest, PttOnThatNobodyAskedForIsShownOnEveryScreen) {
  const std::string alarm = " PTT ON   3650.0   ", plain = "  3650.0 kHz LSB   ";
  const struct {
    const char* what;
    std::function<void(RigRun&)> then;
    std::string status;
  } cases[] = {
      {"on the main screen", [](RigRun&) {}, alarm},
      {"over the help page", [](RigRun& r) { r.Press(key::kAltH).Ticks(); }, alarm},
      {"unkeyed again",
       [](RigRun& r) {
         r.terminal.AtThisPoint([&r] { r.radio.KeyedFromOutside(false); });
         r.Ticks().Type("k").Ticks();
       },
       plain},
      {"keyed by the keyer",
       [](RigRun& r) {
         r.terminal.AtThisPoint([&r] {
           r.app.keyerPorts.pttOn = true;
           r.radio.SetPtt(true);
         });
         r.Ticks().Type("k").Ticks();
       },
       plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RigRun run;
    run.radio.Answer(3'650'000, "LSB");
    run.radio.KeyedFromOutside(true);
    run.Open().Ticks();
    c.then(run);
    run.Start();
    EXPECT_EQ(run.Status(), c.status);
    EXPECT_EQ(AttrAt(run.app, kRigStatusColumn + 1, kRigStatusRow) == screens::kRigAlarmAttr,
              c.status == alarm);
  }
}

// Before the main screen is up (the header form of a new log, the start-up help page) the
// alarm shows just the same, and what the screen had there comes back once the radio is
// unkeyed.
TEST_F(RigControlTest, PttOnThatNobodyAskedForIsShownBeforeTheMainScreen) {
  const std::string alarm = " PTT ON   3650.0   ";
  const struct {
    const char* what;
    std::function<void(RigRun&)> script;
    bool alarmed;
  } cases[] = {
      {"on the header form", [](RigRun& r) { r.Ticks(); }, true},
      {"on the start-up help page", [](RigRun& r) { r.Type(kHeaderForm).Ticks(); }, true},
      {"unkeyed on the header form",
       [](RigRun& r) {
         r.Ticks();
         r.terminal.AtThisPoint([&r] { r.radio.KeyedFromOutside(false); });
         r.Ticks();
       },
       false},
      {"unkeyed on the start-up help page",
       [](RigRun& r) {
         r.Type(kHeaderForm).Ticks();
         r.terminal.AtThisPoint([&r] { r.radio.KeyedFromOutside(false); });
         r.Ticks();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same screen with a radio never keyed: what the alarm must give back.
    RigRun quiet;
    quiet.radio.Answer(3'650'000, "LSB");
    c.script(quiet);
    quiet.Start();
    RigRun run;
    run.radio.Answer(3'650'000, "LSB");
    run.radio.KeyedFromOutside(true);
    c.script(run);
    run.Start();
    if (c.alarmed) {
      EXPECT_EQ(run.Status(), alarm);
      EXPECT_EQ(AttrAt(run.app, kRigStatusColumn + 1, kRigStatusRow), screens::kRigAlarmAttr);
      continue;
    }
    EXPECT_EQ(run.Status(), quiet.Status());
    for (int column = kRigStatusColumn; column <= 80; ++column) {
      EXPECT_EQ(AttrAt(run.app, column, kRigStatusRow), AttrAt(quiet.app, column, kRigStatusRow))
          << "column " << column;
    }
  }
}

TEST_F(RigControlTest, ASilentRadioShowsNoAnswerAndTheBandStays) {
  RigRun run;
  run.radio.Answer(7'085'000, "USB");
  run.radio.StopAnswering();
  run.Open().Ticks().Type("DL1").Ticks();
  run.Start();
  EXPECT_EQ(run.app.slot.currentBand, 1);
  EXPECT_EQ(run.Status(), " RIG: NO ANSWER    ");
  EXPECT_EQ(run.app.log.Current().call.str(), "DL1");
}

// The way out asks the radio for PTT off once; when the radio did not confirm it, the run's
// outcome says so for the terminal, and a second way out (a signal's) does not wait again.
TEST_F(RigControlTest, APttReleaseTheRadioDidNotConfirmIsSaidAtTheEnd) {
  for (bool confirmed : {true, false}) {
    SCOPED_TRACE(confirmed ? "confirmed" : "not confirmed");
    RigRun run;
    run.radio.Answer(7'085'000, "USB");
    if (!confirmed) run.radio.LeaveReleaseUnconfirmed();
    run.Open().Ticks().Press(key::kAltX).Type("Y");
    run.terminal.totalSteps = run.steps;
    const RunOutcome end = RunToEnd(run.app, "TEST");
    EXPECT_EQ(end.exitCode, 0);
    StopRunActivities(run.app);
    if (confirmed) {
      EXPECT_GE(run.radio.PttReleases(), 1);
    } else {
      EXPECT_EQ(run.radio.PttReleases(), 1) << "waited again for a radio that did not answer";
    }
    EXPECT_EQ(end.warning, confirmed ? "" : kPttUnconfirmedWarning);
  }
}

TEST_F(RigControlTest, BandKeysTuneTheRadioToTheLastFrequencyThereOrTheDefault) {
  RigRun run;
  run.radio.Answer(7'085'000, "USB");
  run.Open().Ticks().Press(key::kAltF1).Ticks();
  run.Start();
  ASSERT_EQ(run.radio.Tunes(), std::vector<int64_t>{kDefaultBandHz[1]});
  EXPECT_EQ(run.app.slot.currentBand, 1);

  // Back on 40 m the radio goes where it was there; Alt-F2 on 40 m tunes nothing.
  RigRun again;
  again.radio.Answer(7'085'000, "USB");
  again.Open().Ticks().Press(key::kAltF1).Ticks().Press(key::kAltF2).Ticks();
  again.Press(key::kAltF2).Ticks();
  again.Start();
  EXPECT_EQ(again.radio.Tunes(), (std::vector<int64_t>{kDefaultBandHz[1], 7'085'000}));
  EXPECT_EQ(again.app.slot.currentBand, 2);
}

TEST_F(RigControlTest, BandKeysOnASavedContactChangeOnlyItsBand) {
  RigRun run;
  run.radio.Answer(3'650'000, "LSB");
  run.Open().Ticks().Contact("DL1ABC", "1", "AD").Press(key::kUp).Press(key::kAltF2).Ticks();
  run.Start();
  EXPECT_TRUE(run.radio.Tunes().empty());
  EXPECT_EQ(run.app.log.Slot(1).band.str(), "40");
  EXPECT_EQ(run.app.slot.currentBand, 1);
}

TEST_F(RigControlTest, TheRadioNeverChangesASavedContact) {
  RigRun run;
  run.radio.Answer(3'650'000, "LSB");
  run.Open().Ticks().Contact("DL1ABC", "1", "AD").Press(key::kUp).Ticks();
  run.Radio(7'085'000, "USB").Ticks();
  // On the saved contact the band of the new line follows; the contact keeps its own.
  run.Press(key::kDown).Ticks();
  run.Start();
  EXPECT_EQ(run.app.log.Slot(1).band.str(), "80");
  EXPECT_EQ(run.app.slot.currentBand, 2);
  EXPECT_EQ(run.EntryBand(), "40");
}

TEST_F(RigControlTest, AFrequencyTypedIntoTheCallFieldTunesTheRadio) {
  struct Case {
    std::string typed;
    std::vector<int64_t> tunes;
    std::string notice;  // the notice row from column 15
  } cases[] = {
      {"3650\r", {3'650'000}, ""},
      {"7085.5\r", {7'085'500}, ""},
      {"3500\r", {3'500'000}, ""},
      {"7199.999\r", {7'199'999}, ""},
      {"3800.000\r", {3'800'000}, ""},
      // refused with a word: finer than 1 Hz, outside the bands, no frequency at all
      {"3650.12345\r", {}, "NOT TUNED: 3 DECIMALS AT MOST"},
      {"14074.25\r", {}, "NOT TUNED: 3500-3800, 7000-7200 KHZ"},
      {"3800.001\r", {}, "NOT TUNED: 3500-3800, 7000-7200 KHZ"},
      {"7.0.1\r", {}, "NOT TUNED: NO FREQUENCY IN KHZ"},
      {"DL1.AB\r", {}, "NOT TUNED: NO FREQUENCY IN KHZ"},
  };
  for (const Case& c : cases) {
    RigRun run;
    run.radio.Answer(3'700'000, "LSB");
    run.Open().Ticks().Type(c.typed).Ticks();
    run.Start();
    EXPECT_EQ(run.radio.Tunes(), c.tunes) << c.typed;
    EXPECT_TRUE(run.app.log.Current().call.empty()) << c.typed;
    EXPECT_EQ(console::CursorColumn(run.app.console), screens::kCallColumn) << c.typed;
    std::string notice = RowText(run.app, 19, 15, 50);
    EXPECT_EQ(notice.substr(0, c.notice.size()), c.notice) << c.typed;
    if (c.notice.empty()) {
      EXPECT_EQ(notice.find("NOT TUNED"), std::string::npos) << c.typed;
    }
  }
}

// On a log without contacts (nothing clears the check area between them) each notice is
// whole, a frequency tuned clears the refusal before it, and so does Alt-F8.
TEST_F(RigControlTest, EachRefusalIsWholeAndTheSuccessAfterItClearsIt) {
  const struct {
    std::string then;
    platform::KeyCode key;
    std::string notice;
  } cases[] = {
      {"3650.12345\r", 0, "NOT TUNED: 3 DECIMALS AT MOST"},
      {"3700\r", 0, ""},
      {"DL1.AB", key::kAltF8, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.then);
    RigRun run;
    run.radio.Answer(3'700'000, "LSB");
    run.Open().Ticks().Type("14200.5\r").Ticks().Type(c.then);
    if (c.key != 0) run.Press(c.key);
    run.Ticks();
    run.Start();
    std::string expected = c.notice.empty() ? "" : " " + c.notice + " ";
    const int end = 14 + static_cast<int>(expected.size());
    expected.resize(39, ' ');
    EXPECT_EQ(RowText(run.app, 19, 14, 52), expected);
    EXPECT_NE(AttrAt(run.app, end, 19) >> 4, console::kMagenta) << "a tail of the notice before";
  }
}

TEST_F(RigControlTest, DigitsOutsideTheBandsAreACallAsWithoutARadio) {
  // A report or serial typed into the wrong field, or a frequency of another band.
  for (std::string typed : {"599", "14074", "3499", "7201", "9999999", "100"}) {
    RigRun run;
    run.radio.Answer(3'700'000, "LSB");
    run.Open().Ticks().Type(typed + "\r").Ticks();
    run.Start();
    EXPECT_TRUE(run.radio.Tunes().empty()) << typed;
    EXPECT_EQ(run.app.log.Current().call.str(), typed);
    EXPECT_EQ(console::CursorColumn(run.app.console), screens::kRstSentColumn) << typed;
  }
}

TEST_F(RigControlTest, WithoutARadioDigitsAreACallAndThePointIsNotTaken) {
  RigRun run(false);
  run.Open().Type("7085.5\r");
  run.Start();
  EXPECT_EQ(run.app.log.Current().call.str(), "70855");
  EXPECT_EQ(console::CursorColumn(run.app.console), screens::kRstSentColumn);
  EXPECT_EQ(RowText(run.app, kRigStatusRow, kRigStatusColumn, 80), std::string(19, ' '));
}

TEST_F(RigControlTest, EachContactKeepsTheRadiosFrequencyForTheExports) {
  RigRun run;
  run.radio.Answer(7'085'500, "USB");
  run.Open().Ticks().Contact("DL1ABC", "1", "AD");
  run.Radio(3'650'000, "LSB").Ticks().Contact("DL2XYZ", "2", "AJ");
  run.Start();
  ASSERT_EQ(run.app.log.nextIndex, 3);
  EXPECT_EQ(run.app.log.Slot(1).band.str(), "40");
  EXPECT_EQ(run.app.log.Slot(2).band.str(), "80");
  EXPECT_EQ(ReadFileBytes("TEST.FRQ"), core::FrequencyEntry(7'085'500, run.app.log.Slot(1)) +
                                           core::FrequencyEntry(3'650'000, run.app.log.Slot(2)));
  std::string cabrillo = output::CabrilloText(control::ContestRecordsOf(run.app), run.app.cabrillo);
  EXPECT_NE(cabrillo.find("QSO:  7085 PH"), std::string::npos) << cabrillo;
  EXPECT_NE(cabrillo.find("QSO:  3650 PH"), std::string::npos) << cabrillo;
  std::string adif = output::AdifText(control::ContestRecordsOf(run.app), "211226");
  EXPECT_NE(adif.find("<band:3>40m <freq:8>7.085500 \r\n"), std::string::npos) << adif;
  EXPECT_NE(adif.find("<band:3>80m <freq:8>3.650000 \r\n"), std::string::npos) << adif;
}

// Completed outside the contest's bands: the operator is told, the line keeps its band, the
// frequency file keeps where the radio really was (for the log check), and the exports fall
// back to the band.
TEST_F(RigControlTest, AContactCompletedOutsideTheBandsWarnsAndKeepsTheRealFrequency) {
  struct Case {
    int64_t hz;
    std::string notice;
  } cases[] = {{3'900'000, " QSO 1 OUT OF BAND: 3900 KHZ"},
               {14'200'000, " QSO 1 OUT OF BAND: 14200 KHZ"}};
  for (const Case& c : cases) {
    RigRun run;
    run.radio.Answer(3'650'000, "LSB");
    run.Open().Ticks().Type("DL1ABC\r\r\r1\r").Radio(c.hz, "USB").Ticks().Type("AD\r");
    run.Start();
    ASSERT_EQ(run.app.log.nextIndex, 2) << c.hz;
    const core::QsoRecord& saved = run.app.log.Slot(1);
    EXPECT_EQ(saved.band.str(), "80");
    EXPECT_EQ(RowText(run.app, 19, 14, 13 + static_cast<int>(c.notice.size())), c.notice);
    EXPECT_EQ(ReadFileBytes("TEST.FRQ"), core::FrequencyEntry(static_cast<uint32_t>(c.hz), saved));
    std::string cabrillo =
        output::CabrilloText(control::ContestRecordsOf(run.app), run.app.cabrillo);
    EXPECT_NE(cabrillo.find("QSO:  3500 PH"), std::string::npos) << cabrillo;
  }
}

TEST_F(RigControlTest, AContactLoggedWhileTheRadioIsSilentKeepsNoFrequency) {
  RigRun run;
  run.radio.StopAnswering();
  run.Open().Ticks().Contact("DL1ABC", "1", "AD");
  run.Start();
  std::string cabrillo = output::CabrilloText(control::ContestRecordsOf(run.app), run.app.cabrillo);
  EXPECT_NE(cabrillo.find("QSO:  3500 PH"), std::string::npos) << cabrillo;
  EXPECT_EQ(output::AdifText(control::ContestRecordsOf(run.app), "211226").find("<freq"),
            std::string::npos);
}

TEST_F(RigControlTest, WithoutARadioNoFrequencyFileIsWritten) {
  RigRun run(false);
  run.Open().Contact("DL1ABC", "1", "AD");
  run.Start();
  ASSERT_EQ(run.app.log.nextIndex, 2);
  EXPECT_FALSE(std::filesystem::exists("TEST.FRQ"));
}

// Alt-F corrects the time of a contact logged at 3555 kHz; the frequency stays with it at the
// quit's rewrite, and when the corrected contact is completed again in a run without the radio.
TEST_F(RigControlTest, AContactKeepsItsFrequencyThroughEveryCorrection) {
  std::vector<std::pair<std::string, std::string>> files;
  auto keepFiles = [&files] {
    files.clear();
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      files.emplace_back(entry.path().filename(), ReadFileBytes(entry.path()));
    }
  };
  auto frequencyOnDisk = [](const App& app) {
    return core::ReadFrequencies("TEST.FRQ", app.log.records, app.log.nextIndex - 1).hz.at(0);
  };
  {
    RigRun run;
    run.radio.Answer(3'555'000, "LSB");
    run.Open().Ticks().Contact("DL1ABC", "1", "AD").Contact("DL2XYZ", "2", "AJ");
    run.Press(key::kUp).Press(key::kUp).Press(key::kAltF).Type("\b\b\b\b1300\r\r");
    run.Start();
    ASSERT_EQ(run.app.log.Slot(1).time.str(), "1300");
    SaveForQuit(run.app);
    run.app.logLock.Release();
    EXPECT_EQ(frequencyOnDisk(run.app), 3'555'000u);
    keepFiles();
  }
  RigRun run(false);
  for (const auto& [name, bytes] : files) test::WriteFileBytes(name, bytes);
  run.Press(kKeyEsc).Press(kKeyEsc);
  run.Press(key::kUp).Press(key::kUp).Press(key::kAltF).Type("\b\b\b\b1310\r\r");
  run.Type("\r\r\r\r\r");  // the line completed again, without the radio
  run.Start();
  ASSERT_EQ(run.app.log.Slot(1).time.str(), "1310");
  // No quit: what the completion wrote is what the next run reads.
  core::ContestLog onDisk;
  onDisk.capacity = 10;
  core::CreateRecordSlots(onDisk, run.app.freeMemory);
  int band = 1, period = 1;
  core::LoadLog(onDisk, "TEST.LOG", band, period);
  ASSERT_EQ(onDisk.Slot(1).time.str(), "1310");
  EXPECT_EQ(core::ReadFrequencies("TEST.FRQ", onDisk.records, onDisk.nextIndex - 1).hz.at(0),
            3'555'000u);
  std::string cabrillo = output::CabrilloText(control::ContestRecordsOf(run.app), run.app.cabrillo);
  EXPECT_NE(cabrillo.find("QSO:  3555 PH"), std::string::npos) << cabrillo;
}

TEST_F(RigControlTest, TheStatusLineIsNotDrawnOverAPopup) {
  RigRun run;
  run.radio.Answer(7'085'500, "USB");
  // Alt-H opens the help page over the whole screen and waits there.
  run.Open().Ticks().Press(key::kAltH).Ticks();
  run.Start();
  EXPECT_EQ(run.Status().find("7085.5"), std::string::npos) << run.Status();
}

// The band keys and the band commands typed into the call field, which stand in for them.
struct BandChange {
  const char* name;
  std::function<void(RigRun&)> to80, to40;
};
const BandChange kBandChanges[] = {
    {"keys", [](RigRun& r) { r.Press(key::kAltF1); }, [](RigRun& r) { r.Press(key::kAltF2); }},
    {"commands", [](RigRun& r) { r.Type("80m\r"); }, [](RigRun& r) { r.Type("40M\r"); }},
};

TEST_F(RigControlTest, BandCommandsTuneAndChangeTheBandAsTheBandKeysDo) {
  for (const BandChange& change : kBandChanges) {
    RigRun run;
    run.radio.Answer(7'085'000, "USB");
    run.Open().Ticks();
    change.to80(run);
    run.Ticks();
    change.to40(run);
    run.Ticks();
    change.to80(run);
    run.Ticks();
    run.Start();
    EXPECT_EQ(run.radio.Tunes(),
              (std::vector<int64_t>{kDefaultBandHz[1], 7'085'000, kDefaultBandHz[1]}))
        << change.name;
    EXPECT_EQ(run.app.slot.currentBand, 1) << change.name;
    EXPECT_EQ(run.EntryBand(), "80") << change.name;
    EXPECT_TRUE(run.app.log.Current().call.empty()) << change.name;
    EXPECT_EQ(console::CursorColumn(run.app.console), screens::kCallColumn) << change.name;
  }
}

TEST_F(RigControlTest, BandCommandsOnASavedContactChangeItAndCheckItsCallAgain) {
  for (const BandChange& change : kBandChanges) {
    // DL1ABC on 80 m, then on 40 m; moved back to 80 m the second is a duplicate of the first.
    RigRun run(false);
    run.Open().Contact("DL1ABC", "1", "AD");
    change.to40(run);
    run.Contact("DL1ABC", "2", "AD").Press(key::kUp);
    change.to80(run);
    run.Start();
    const core::QsoRecord& second = run.app.log.Slot(2);
    EXPECT_EQ(second.band.str(), "80") << change.name;
    EXPECT_EQ(second.call.str(), "DL1ABC") << change.name;
    EXPECT_EQ(second.points, 0) << change.name;
    EXPECT_EQ(run.app.slot.currentBand, 2) << change.name << ": the new line's band stays";
    EXPECT_EQ(run.app.log.currentIndex, 2) << change.name;
  }
}

}  // namespace
}  // namespace kal::control
