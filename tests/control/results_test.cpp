// The claimed score for a sponsor (--results): the option and its subject, when the score is
// published, and what it holds for a station alone and for a station of several computers.
#include "control/results.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "control/command_line.h"
#include "control/net_options.h"
#include "nats_access_fixture.h"
#include "nats_server_process.h"
#include "platform/net/nats_results_link.h"
#include "results_capture.h"
#include "results_claim.h"
#include "station_fixture.h"

namespace kal::control {
namespace {

namespace key = platform::key;

TEST(ResultsOptionTest, TheServerAndTheSponsorsSubjectOrTheProblem) {
  struct Case {
    std::string url;
    std::string settledUrl, subject;  // empty: refused
  };
  const Case cases[] = {
      {"nats://results.example.org/kalderon.2026", "nats://results.example.org:4222",
       "kalderon.2026"},
      {"nats://10.0.0.5:4300/live", "nats://10.0.0.5:4300", "live"},
      {"nats://[::1]:4300/a.b-c_d", "nats://[::1]:4300", "a.b-c_d"},
      {"nats://sponsor", "", ""},
      {"nats://sponsor/", "", ""},
      {"nats://sponsor/live.", "", ""},
      {"nats://sponsor/.live", "", ""},
      {"nats://sponsor/a..b", "", ""},
      {"nats://sponsor/live.*", "", ""},
      {"nats://sponsor/live.>", "", ""},
      {"nats://sponsor/li ve", "", ""},
      {"nats://sponsor:0/live", "", ""},
      {"http://sponsor/live", "", ""},
      {"nats:///live", "", ""},
  };
  for (const Case& c : cases) {
    std::string problem;
    auto settings = ResultsSettingsFor({c.url, {}}, problem);
    ASSERT_EQ(settings.has_value(), !c.subject.empty()) << c.url << ": " << problem;
    if (!settings) {
      EXPECT_EQ(problem, "--results: '" + c.url +
                             "' is not nats://HOST[:PORT]/SUBJECT (the subject the sponsor names: "
                             "words joined by '.', no '*' or '>')");
      continue;
    }
    EXPECT_EQ(problem, "");
    EXPECT_EQ(settings->url, c.settledUrl);
    EXPECT_EQ(settings->subject, c.subject);
  }
  std::string problem = "x";
  EXPECT_FALSE(ResultsSettingsFor({}, problem));
  EXPECT_EQ(problem, "");
}

TEST(ResultsOptionTest, ComesFromTheCommandLineOrTheSettingsFileWithoutTheNet) {
  CommandLine line;
  std::string problem;
  ASSERT_TRUE(ParseCommandLine({"--results=nats://sponsor/live", "TEST"}, line, problem));
  StationSettings settings;
  ASSERT_TRUE(ResolveSettings(line.values, {}, "k.conf", settings, problem)) << problem;
  ASSERT_TRUE(settings.results);
  EXPECT_EQ(settings.results->url, "nats://sponsor:4222");
  EXPECT_EQ(settings.results->subject, "live");
  EXPECT_FALSE(settings.net);

  OptionValues file;
  ASSERT_TRUE(ParseSettingsFile("\nresults = nats://sponsor/live.*\n", "k.conf", file, problem));
  EXPECT_FALSE(ResolveSettings({}, file, "k.conf", settings, problem));
  EXPECT_TRUE(problem.starts_with("k.conf:2: results: 'nats://sponsor/live.*' is not")) << problem;
}

// The call has to be exactly one word of the subject. A '.' in it would begin another word and '*'
// and '>' are wildcards in NATS, so these, the blank and the byte outside ASCII turn into '_' one
// for one, while '/' stays. An empty call becomes "_", as a subject may have no empty word.
TEST(ResultsOptionTest, TheStationsSubjectIsTheSponsorsFollowedByTheContestCall) {
  EXPECT_EQ(ResultsSubject("live", "S59ABC"), "live.S59ABC");
  EXPECT_EQ(ResultsSubject("kal.2026", "S5/YU1ABC"), "kal.2026.S5/YU1ABC");
  EXPECT_EQ(ResultsSubject("live", "A.B*C>D E\x8E"), "live.A_B_C_D_E_");
  EXPECT_EQ(ResultsSubject("live", ""), "live._");
}

// Keeps what the program offered, with the program's time of each offer.
class RecordingResults final : public platform::ResultsLink {
 public:
  // Holds a reference, so the clock must outlive this object; the tests use the clock of a run
  // declared before it.
  explicit RecordingResults(platform::FakeClock& clock) : clock_(clock) {}
  struct Offer {
    std::string subject, text;
    int64_t micros;
  };
  std::vector<Offer> offers;
  void Offer(const std::string& subject, std::string text) override {
    // Stamped with the fake clock that drives the program, so the intervals between offers can be
    // checked without real waiting.
    offers.push_back({subject, std::move(text), clock_.MonotonicMicros()});
  }
  // Nothing is ever on its way here, so a caller that waits goes on at once.
  bool WaitAllOut(int) override { return true; }

 private:
  platform::FakeClock& clock_;
};

class ResultsTest : public test::InTempDir {
 protected:
  // One server for the whole test: runs that are given it see each other's contacts, even after
  // the earlier run is gone.
  platform::FakeStationServer server;
};

// The logins of the sponsor's server are the station network's, under their own names.
TEST_F(ResultsTest, TheSponsorsLoginsAreTheStationNetworksUnderTheirOwnNames) {
  test::WriteFileWithMode("pw", "s3cret\nrest\n", 0600);
  test::WriteFileWithMode("open-pw", "s3cret\n", 0644);
  struct Case {
    std::vector<std::string> args;
    std::string problem;  // empty: taken, with the user and password
  } cases[] = {
      {{"--results-user=yu1abc", "--results-password-file=pw"}, ""},
      {{"--results-user=yu1abc"},
       "--results-user needs --results-password-file FILE (a password is never given on the "
       "command line or in the settings)"},
      {{"--results-creds=pw", "--results-user=yu1abc", "--results-password-file=pw"},
       "--results-creds and --results-user are two ways to log in: give one of them"},
      {{"--results-user=yu1abc", "--results-password-file=open-pw"},
       "--results-password-file: 'open-pw' is open to others (permissions 0644): only its owner "
       "may read it (chmod 600)"},
      {{"--results-ca=none.pem"}, "--results-ca: 'none.pem' does not exist"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--results=nats://sponsor/live");
    args.push_back("TEST");
    CommandLine line;
    std::string problem;
    ASSERT_TRUE(ParseCommandLine(args, line, problem)) << problem;
    StationSettings settings;
    const bool taken = ResolveSettings(line.values, {}, "k.conf", settings, problem);
    EXPECT_EQ(problem, c.problem);
    if (!c.problem.empty()) continue;
    ASSERT_TRUE(taken && settings.results);
    EXPECT_EQ(settings.results->access.user, "yu1abc");
    EXPECT_EQ(settings.results->access.password, "s3cret");
    EXPECT_FALSE(settings.net);
  }
  CommandLine line;
  std::string problem;
  ASSERT_TRUE(ParseCommandLine({"--results-user=yu1abc", "TEST"}, line, problem));
  StationSettings settings;
  EXPECT_FALSE(ResolveSettings(line.values, {}, "k.conf", settings, problem));
  EXPECT_EQ(problem, "the --results-* logins go with --results URL");
}

constexpr int kMinuteMs = 60'000;

// A station alone: the score at start, again every two minutes, and at the end; each of them
// what the statistics window showed, with the contacts and points of each band.
TEST_F(ResultsTest, AStationAlonePublishesAtStartEveryTwoMinutesAndAtTheEnd) {
  test::StationRun run(server, "1");
  RecordingResults results(run.clock);
  run.app.results = {&results, "kal.live"};
  run.app.net.link = nullptr;  // logging alone
  test::ClaimFigures shown;
  run.Open().Ticks();
  run.Contact("DL1ABC", "1", "AD").Contact("OK1XYZ", "7", "KB").Contact("DL1ABC", "9", "AD");
  run.Type("40M\r").Contact("DL1ABC", "12", "AD");
  run.Then([&] { EXPECT_EQ(results.offers.size(), 1u); });
  run.keys.Wait(kMinuteMs + 500);
  ++run.steps;
  run.keys.Wait(kMinuteMs);
  ++run.steps;
  run.Then([&] { shown = test::FiguresOnScreen(run.app); });
  run.Press(key::kAltX).Type("Y");
  try {
    run.Start();
    ADD_FAILURE() << "the run did not end with the quit";
  } catch (const ProgramEnd&) {
    std::filesystem::current_path(dir);
  }

  ASSERT_EQ(results.offers.size(), 3u);
  const int64_t started = results.offers[0].micros;
  // Due two minutes after the first, run at the tick the clock's next second wakes.
  EXPECT_GE(results.offers[1].micros - started, kResultsIntervalMicros);
  EXPECT_LT(results.offers[1].micros - started, kResultsIntervalMicros + 1'000'000);
  for (const auto& offer : results.offers) EXPECT_EQ(offer.subject, "kal.live.YU1ABC");
  EXPECT_EQ(test::FiguresOfText(results.offers[0].text), (test::ClaimFigures{{}, 0, 0, 0, 0}));
  EXPECT_EQ(test::FiguresOfText(results.offers[1].text), shown);
  EXPECT_EQ(test::FiguresOfText(results.offers[2].text), shown);
  // Three on 80 (the third a duplicate: no points), one on 40, all in period 1.
  const std::string last = std::regex_replace(
      results.offers[2].text, std::regex(R"("time":"2026-12-21T12:02:\d\dZ")"), R"("time":"T")");
  EXPECT_EQ(
      last,
      R"({"call":"YU1ABC","station":"","time":"T","qsos":4,"points":6,"multipliers":3,"score":18,"periods":[)"
      R"({"period":1,"qsos":4,"points":6,"multipliers":3,"bands":[)"
      R"({"band":"80","qsos":3,"points":4,"multipliers":2},)"
      R"({"band":"40","qsos":1,"points":2,"multipliers":1}]},)"
      R"({"period":2,"qsos":0,"points":0,"multipliers":0,"bands":[)"
      R"({"band":"80","qsos":0,"points":0,"multipliers":0},)"
      R"({"band":"40","qsos":0,"points":0,"multipliers":0}]},)"
      R"({"period":3,"qsos":0,"points":0,"multipliers":0,"bands":[)"
      R"({"band":"80","qsos":0,"points":0,"multipliers":0},)"
      R"({"band":"40","qsos":0,"points":0,"multipliers":0}]}],)"
      // The header's category; without the CABRILLO form's operators, the header's operator.
      R"("category":"B","operators":"JOHN","transmitters":1})");
}

// A station of several computers claims the whole station's score, as its window shows it.
TEST_F(ResultsTest, AComputerOfAStationPublishesTheWholeStationsScore) {
  {
    test::StationRun two(server, "2");
    two.Open().Contact("S51AA", "3", "AD").Type("40M\r").Contact("S52BB", "4", "KB").Ticks();
    ASSERT_TRUE(two.Start());
  }
  test::StationRun one(server, "1");
  RecordingResults results(one.clock);
  one.app.results = {&results, "live"};
  test::ClaimFigures shown;
  one.Open().Ticks().Contact("DL1ABC", "1", "AD").Ticks();
  one.keys.Wait(2 * kMinuteMs);
  ++one.steps;
  one.Then([&] { shown = test::FiguresOnScreen(one.app); }).Ticks();
  ASSERT_TRUE(one.Start());

  ASSERT_EQ(results.offers.size(), 2u);
  const std::string& text = results.offers[1].text;
  EXPECT_EQ(test::FiguresOfText(text), shown);
  EXPECT_EQ(shown.qsos, 3);
  EXPECT_EQ(shown.multipliers, 2);
  EXPECT_TRUE(text.starts_with(R"({"call":"YU1ABC","station":"1",)")) << text;
  EXPECT_TRUE(text.ends_with(R"(,"transmitters":2})")) << text;
  EXPECT_NE(text.find(R"({"band":"80","qsos":2,"points":4,"multipliers":1},)"
                      R"({"band":"40","qsos":1,"points":2,"multipliers":1})"),
            std::string::npos)
      << text;
}

// Through a real nats-server: what the sponsor's stream keeps is the score the window shows.
TEST_F(ResultsTest, TheSponsorReceivesTheScoreTheStatisticsWindowShows) {
  test::NatsServer sponsor(dir / "sponsor");
  const test::ScoreCapture capture(sponsor.Url(), "kal.live");
  ASSERT_TRUE(capture.Ready());
  platform::NatsResultsLink link(sponsor.Url());
  test::StationRun run(server, "1");
  run.app.results = {&link, "kal.live"};
  run.app.net.link = nullptr;
  test::ClaimFigures shown;
  run.Open().Ticks().Contact("DL1ABC", "1", "AD").Type("40M\r").Contact("OK1XYZ", "7", "KB");
  run.Contact("S51AA", "8", "BC");  // the own district: points, no multiplier
  run.keys.Wait(2 * kMinuteMs + 500);
  ++run.steps;
  run.Ticks();
  ASSERT_TRUE(run.Start());
  shown = test::FiguresOnScreen(run.app);

  ASSERT_TRUE(link.WaitAllOut(10'000));
  // The server confirmed it; the stream stores it on a thread of its own. The start's score
  // may have been overtaken by the later one while the link was still connecting (only the
  // latest waits), so the stream holds one or two: the last is the window's.
  std::vector<test::CapturedScore> scores;
  EXPECT_TRUE(test::WaitUntil([&] {
    scores = capture.Scores(sponsor.Url());
    return !scores.empty() && test::FiguresOfText(scores.back().text) == shown;
  }));
  EXPECT_LE(scores.size(), 2U);
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores.back().subject, "kal.live.YU1ABC");
  EXPECT_EQ(test::FiguresOfText(scores.back().text), shown) << scores.back().text;
  EXPECT_EQ(shown, (test::ClaimFigures{{{{}, {3, 6, 2}, {}, {}}}, 3, 6, 2, 12}));
}

// With the sponsor's permissions an entrant's user publishes on its own subject only: the
// server configuration README gives.
TEST_F(ResultsTest, AnEntrantLoggedInPublishesOnItsOwnSubjectOnly) {
  const test::ConfiguredNatsServer sponsor(
      dir / "sponsor", "unused", {}, nullptr, false,
      "authorization {\n  users = [\n"
      "    { user: \"sponsor\", password: \"sponsor-pw\" }\n"
      "    { user: \"yu1abc\", password: \"yu1abc-pw\", "
      "permissions: { publish: [\"kal.live.YU1ABC\"], subscribe: [\"_INBOX.>\"] } }\n"
      "  ]\n}\n");
  const std::string sponsorUrl = "nats://sponsor:sponsor-pw@" + sponsor.Url().substr(7);
  const test::ScoreCapture capture(sponsorUrl, "kal.live");
  ASSERT_TRUE(capture.Ready());
  platform::NatsAccess access;
  access.user = "yu1abc";
  access.password = "yu1abc-pw";
  {
    platform::NatsResultsLink link(sponsor.Url(), access);
    link.Offer("kal.live.S59ABC", "someone else's");
    link.Offer("kal.live.YU1ABC", "{\"call\":\"YU1ABC\"}");
    ASSERT_TRUE(link.WaitAllOut(10'000));
    platform::NatsResultsLink other(sponsor.Url(), access);
    other.Offer("kal.live.S59ABC", "someone else's");
    other.WaitAllOut(2'000);
  }
  std::vector<test::CapturedScore> scores;
  ASSERT_TRUE(test::WaitUntil([&] {
    scores = capture.Scores(sponsorUrl);
    return !scores.empty();
  }));
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].subject, "kal.live.YU1ABC");
  EXPECT_TRUE(test::WaitUntil([&] {
    return sponsor.Log().find(R"(Publish Violation - User "yu1abc", Subject "kal.live.S59ABC")") !=
           std::string::npos;
  })) << sponsor.Log();
}

}  // namespace
}  // namespace kal::control
