// The board's entrants: one per subject, only on the subject of the call it carries, the
// later report kept, at most the cap of them, ranked within the category; and the JSON the
// page is given, in which nothing from the wire can end a string or open a tag.
#include "board/scoreboard.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board_json.h"
#include "board_test_support.h"

namespace kal::board {
namespace {

// Receipt times are passed in as seconds rather than read from a clock, so the expected JSON can
// hold exact numbers: kNow + 100 appears as 1800000100.
constexpr int64_t kNow = 1'800'000'000;

// Only the points on 40 m vary. The line keeps 2 points on 80 m and one multiplier on each of two
// bands, so the score is (2 + points40) * 2: 4 gives 12, and 10 gives 24.
std::string LineOf(std::string call, uint16_t points40, std::string category = "A",
                   std::string time = "2026-12-26T14:02:00Z") {
  test::StationLine s;
  s.call = std::move(call);
  s.points40 = points40;
  s.category = std::move(category);
  s.time = std::move(time);
  return test::PublishedLine(s);
}

TEST(ScoreboardTest, EachEntrantOnlyOnItsOwnSubjectTheLaterReportKept) {
  Scoreboard board;
  board.subject = "live";
  EXPECT_EQ(TakeMessage(board, "live.S59ABC", LineOf("S59ABC", 4), kNow), Taken::Kept);
  // A dot separates the levels of a subject, so the dot in the call S5.YU1ABC is written as an
  // underscore there. The board has to apply the same change to the call before it compares the
  // two.
  EXPECT_EQ(TakeMessage(board, "live.S5_YU1ABC", LineOf("S5.YU1ABC", 4), kNow), Taken::Kept);
  // Another entrant's subject, or one level deeper.
  EXPECT_EQ(TakeMessage(board, "live.S59ABC", LineOf("S51XY", 40), kNow), Taken::WrongSubject);
  EXPECT_EQ(TakeMessage(board, "live.x.S51XY", LineOf("S51XY", 40), kNow), Taken::WrongSubject);
  // Counted before the one kept: a late copy stays out, and is no fault.
  EXPECT_EQ(
      TakeMessage(board, "live.S59ABC", LineOf("S59ABC", 40, "A", "2026-12-26T14:00:00Z"), kNow),
      Taken::Older);
  // The version marks a change in what viewers see. A repeated report must leave it alone, yet
  // still move the time of receipt forward, since staleness is reckoned from that time.
  const uint64_t version = board.version;
  // The same report again (a stream's kept copy) is nothing new.
  EXPECT_EQ(TakeMessage(board, "live.S59ABC", LineOf("S59ABC", 4), kNow + 5), Taken::Kept);
  EXPECT_EQ(board.version, version);
  EXPECT_EQ(board.entrants.at("S59ABC").receivedSeconds, kNow + 5);
  EXPECT_EQ(TakeMessage(board, "live.S59ABC", LineOf("S59ABC", 10, "A", "2026-12-26T14:04:00Z"),
                        kNow + 120),
            Taken::Kept);
  EXPECT_GT(board.version, version);
  EXPECT_EQ(board.entrants.size(), 2u);
  EXPECT_EQ(board.entrants.at("S59ABC").report.score, 24u);
  EXPECT_EQ(board.ignored.wrongSubject, 2u);
  // The total equals the two wrong subjects, so the older copy taken above has not been counted as
  // ignored.
  EXPECT_EQ(IgnoredTotal(board.ignored), 2u);
}

// The cap limits new entrants only. With room for two, the third call is turned away, while a
// later report from A1A still replaces its earlier one. One malformed, one oversized and one
// surplus message make the total of 3.
TEST(ScoreboardTest, MalformedOversizedAndPastTheCapAreIgnoredAndCounted) {
  Scoreboard board;
  board.subject = "live";
  board.maxEntrants = 2;
  EXPECT_EQ(TakeMessage(board, "live.A1A", "{\"call\":", kNow), Taken::Malformed);
  // This text is not valid JSON either. The expected answer is Oversized, so the length has to be
  // judged before the content is parsed.
  EXPECT_EQ(TakeMessage(board, "live.A1A", std::string(kMaxMessageBytes + 1, '{'), kNow),
            Taken::Oversized);
  EXPECT_EQ(TakeMessage(board, "live.A1A", LineOf("A1A", 1), kNow), Taken::Kept);
  EXPECT_EQ(TakeMessage(board, "live.B1B", LineOf("B1B", 1), kNow), Taken::Kept);
  EXPECT_EQ(TakeMessage(board, "live.C1C", LineOf("C1C", 1), kNow), Taken::Full);
  // Those already kept still change.
  EXPECT_EQ(TakeMessage(board, "live.A1A", LineOf("A1A", 9, "A", "2026-12-26T15:00:00Z"), kNow),
            Taken::Kept);
  EXPECT_EQ(board.entrants.size(), 2u);
  EXPECT_EQ(IgnoredTotal(board.ignored), 3u);
  const std::string json = BoardJson(board, 0, kNow, kDefaultStaleSeconds);
  EXPECT_NE(json.find("\"ignored\":3"), std::string::npos) << json;
}

// The scores in category A are B1B 24, A1A 12, C1C 12 and E1E 8. The equal pair shares rank 2 and
// the next entrant gets rank 4, not 3. F1F has 64 points, the highest score here, but leads only
// category B.
TEST(ScoreboardTest, RankedWithinTheCategoryEqualScoresSharingARank) {
  Scoreboard board;
  board.subject = "live";
  const struct {
    const char* call;
    uint16_t points40;
    const char* category;
  } lines[] = {{"A1A", 4, "A"}, {"B1B", 10, "A"}, {"C1C", 4, "A"},
               {"D1D", 1, "B"}, {"E1E", 2, "A"},  {"F1F", 30, "B"}};
  for (const auto& l : lines) {
    ASSERT_EQ(TakeMessage(board, std::string("live.") + l.call,
                          LineOf(l.call, l.points40, l.category), kNow),
              Taken::Kept);
  }
  std::string order;
  // Each entrant is flattened to category, colon, rank and key, so a single string comparison
  // checks order and ranks together. Entrants of equal score are expected in the order of their
  // keys.
  for (const RankedEntrant& r : RankEntrants(board))
    order += CategoryOf(*r.entrant).empty() ? ""
                                            : std::string(CategoryOf(*r.entrant)) + ":" +
                                                  std::to_string(r.rank) + *r.key + " ";
  EXPECT_EQ(order, "A:1B1B A:2A1A A:2C1C A:4E1E B:1F1F B:2D1D ");
}

TEST(ScoreboardTest, TheJsonCarriesEveryTextFromTheWireEscaped) {
  Scoreboard board;
  board.subject = "live";
  test::StationLine s;
  s.call = "<script>x</script>";
  // The operators field is replaced in the finished line so that the escapes reach the board as
  // they would arrive in a message: a quote, a backslash, an ampersand and the line separator
  // U+2028.
  const std::string line = test::Replaced(test::PublishedLine(s), R"("operators":"S59ABC")",
                                          R"("operators":"\"O'\\ &amp; \u2028")");
  // In the subject each > of the call becomes an underscore, while < and / stay as they are.
  ASSERT_EQ(TakeMessage(board, "live.<script_x</script_", line, kNow), Taken::Kept);
  const std::string json = BoardJson(board, 0, kNow, kDefaultStaleSeconds);
  EXPECT_EQ(json.find('<'), std::string::npos) << json;
  EXPECT_EQ(json.find('&'), std::string::npos) << json;
  EXPECT_NE(json.find(R"("call":"\u003cscript\u003ex\u003c/script\u003e")"), std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("operators":"\"O'\\ \u0026amp; \u2028")"), std::string::npos) << json;
}

TEST(ScoreboardTest, AViewerIsGivenWhatChangedAndTheStaleMark) {
  Scoreboard board;
  board.subject = "live";
  TakeMessage(board, "live.A1A", LineOf("A1A", 1), kNow);
  TakeMessage(board, "live.B1B", LineOf("B1B", 1), kNow + 100);
  // A viewer passes back the version it last saw and is given the entrants changed since then. A1A
  // reports again after this point and B1B does not, so only A1A appears in the changes. Version 0
  // asks for the whole board.
  const uint64_t seen = board.version;
  TakeMessage(board, "live.A1A", LineOf("A1A", 5, "A", "2026-12-26T15:00:00Z"), kNow + 200);
  const std::string changes = BoardJson(board, seen, kNow + 341, kDefaultStaleSeconds);
  EXPECT_NE(changes.find("\"full\":false"), std::string::npos);
  EXPECT_NE(changes.find("\"key\":\"A1A\""), std::string::npos) << changes;
  EXPECT_EQ(changes.find("\"key\":\"B1B\""), std::string::npos) << changes;
  // B1B last heard 241 s before: more than two reports' time.
  const std::string whole = BoardJson(board, 0, kNow + 341, kDefaultStaleSeconds);
  EXPECT_NE(whole.find(R"("key":"B1B","rank":2,"received":1800000100,"stale":true)"),
            std::string::npos)
      << whole;
  // A1A was heard 341 - 200 = 141 seconds before, which is still within the limit.
  EXPECT_NE(whole.find(R"("key":"A1A","rank":1,"received":1800000200,"stale":false)"),
            std::string::npos)
      << whole;
  SetConnection(board, false, "results: server wants a login");
  // Asking from one version back gives the state of the connection along with its problem text.
  EXPECT_NE(BoardJson(board, board.version - 1, kNow, 240)
                .find(R"("connected":false,"problem":"results: server wants a login")"),
            std::string::npos);
}

}  // namespace
}  // namespace kal::board
