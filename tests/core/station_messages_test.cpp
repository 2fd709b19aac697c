// The texts of the stations' status and talk messages, written and read back, and what a
// reader makes of texts another program (or a damaged one) may send.
#include "core/station_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kal::core {
namespace {

TEST(StationMessagesTest, AStatusCarriesTheClockAndOnlyAReadableOneIsTaken) {
  EXPECT_EQ(StatusText(1'797'854'400'123), "clock=1797854400123");
  struct Case {
    std::string text;
    std::optional<int64_t> clock;
  };
  const Case cases[] = {
      {"clock=1797854400123", 1'797'854'400'123},
      {"band=80 clock=5 later=x", 5},  // fields it does not know are skipped
      {"clock=-1", -1},
      {"clock=", std::nullopt},
      {"clock=12x", std::nullopt},
      {"clock=99999999999999999999999", std::nullopt},
      {"text=clock=5", std::nullopt},  // inside a text, no field
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusClock(c.text), c.clock) << c.text;
}

TEST(StationMessagesTest, ATalkLineIsReadBackAndCutToWhatTheScreenTakes) {
  EXPECT_EQ(TalkText({7'055'000, "OH2ABC MULT"}), "hz=7055000 text=OH2ABC MULT");
  struct Case {
    std::string text;
    std::optional<TalkLine> line;
  };
  const Case cases[] = {
      {"hz=7055000 text=OH2ABC MULT", TalkLine{7'055'000, "OH2ABC MULT"}},
      {"hz=0 text=QRX  5 ", TalkLine{0, "QRX  5 "}},
      {"hz=3650500 text=", TalkLine{3'650'500, ""}},
      {"text=NO FREQUENCY", TalkLine{0, "NO FREQUENCY"}},
      {"from=x hz=3500000 text=hz=1 A", TalkLine{3'500'000, "hz=1 A"}},
      // A line no station sends: control characters, a frequency off the bands or no number.
      {"hz=0 text=A\x01\x1b[2J", std::nullopt},
      {"hz=0 text=JNK\aPWND", std::nullopt},
      {"hz=99999999999 text=JNK", std::nullopt},
      {"hz=12 text=A", std::nullopt},
      {"hz=junk text=A", std::nullopt},
      {"hz=0 text=" + std::string(60, 'W'), TalkLine{0, std::string(kMaxTalkText, 'W')}},
      {"hz=0 text=   ", std::nullopt},
      {"hz=0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<TalkLine> line = ParseTalk(c.text);
    ASSERT_EQ(line.has_value(), c.line.has_value()) << c.text;
    if (!line) continue;
    EXPECT_EQ(line->hz, c.line->hz) << c.text;
    EXPECT_EQ(line->text, c.line->text) << c.text;
  }
}

}  // namespace
}  // namespace kal::core
