// kalderon-board end to end: the real program against a real nats-server with stations
// publishing, its page in headless Chromium. What the page shows is checked: the ranking, an
// update arriving without a reload, the escaping, the waiting state while the server is away
// and the page coming back with it, a board started late showing what the sponsor's stream
// kept, and the final results with a report one link away. Screenshots of the pages are kept
// in the build directory (board-live.png, board-final.png).
#include <gtest/gtest.h>
#include <nats/nats.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board_test_support.h"
#include "headless_chromium.h"
#include "nats_access_fixture.h"
#include "nats_server_process.h"
#include "results_capture.h"
#include "test_support.h"

namespace kal::test {
namespace {

// kalderon-board with the arguments, for the life of this object, its messages in `log`.
class BoardProcess {
 public:
  BoardProcess(std::vector<std::string> arguments, const std::filesystem::path& log)
      : port_(FreeLoopbackPort()) {
    arguments.push_back("--listen=127.0.0.1:" + std::to_string(port_));
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the test
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      std::vector<char*> argv{const_cast<char*>(KALDERON_BOARD_BINARY)};
      for (std::string& a : arguments) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(KALDERON_BOARD_BINARY, argv.data());
      _exit(127);
    }
    listening_ = WaitListening(pid_, port_);
  }
  ~BoardProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, &status_, 0);
    }
  }
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;
  bool Listening() const { return listening_; }
  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Port() const { return port_; }
  // Ends it as the sponsor would (SIGTERM); its exit status.
  int Stop() {
    kill(pid_, SIGTERM);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
  }

 private:
  int port_;
  pid_t pid_ = -1;
  bool listening_ = false;
  int status_ = -1;
};

// The sponsor's server as docs/sponsors.md configures it: each entrant's user publishes on its
// own subject only, the board's reads them all and what the stream SCORES kept, the
// sponsor's own may do anything. The password of each is its name with "-pw".
std::string SponsorAuthorization(const std::vector<std::string>& calls) {
  std::string users;
  for (const std::string& call : calls) {
    users += "    { user: \"" + call + "\", password: \"" + call +
             "-pw\", permissions: { publish: [\"kal.live." + call +
             "\"], subscribe: [\"_INBOX.>\"] } }\n";
  }
  return "authorization {\n  users = [\n" + users +
         "    { user: \"board\", password: \"board-pw\", permissions: {\n"
         "        publish: [\"$JS.API.INFO\", \"$JS.API.STREAM.NAMES\",\n"
         "                  \"$JS.API.CONSUMER.CREATE.SCORES\", "
         "\"$JS.API.CONSUMER.CREATE.SCORES.>\",\n"
         "                  \"$JS.API.CONSUMER.INFO.SCORES.>\", "
         "\"$JS.API.CONSUMER.DELETE.SCORES.>\"],\n"
         "        subscribe: [\"kal.live.>\", \"_INBOX.>\"] } }\n"
         "    { user: \"sponsor\", password: \"sponsor-pw\" }\n"
         "  ]\n}\n";
}

// nats://USER:USER-pw@HOST:PORT
std::string LoggedIn(const std::string& url, const std::string& user) {
  return "nats://" + user + ":" + user + "-pw@" + url.substr(7);
}

// A station's publication, as the logger sends it (plain NATS, confirmed by the server).
bool Publish(const std::string& url, const std::string& subject, const std::string& text) {
  natsConnection* connection = nullptr;
  bool sent = natsConnection_ConnectTo(&connection, url.c_str()) == NATS_OK &&
              natsConnection_PublishString(connection, subject.c_str(), text.c_str()) == NATS_OK &&
              natsConnection_FlushTimeout(connection, 5000) == NATS_OK;
  natsConnection_Destroy(connection);
  return sent;
}

std::string Line(const std::string& call, uint16_t points40, const std::string& category = "A",
                 const std::string& operators = "",
                 const std::string& time = "2026-12-26T14:02:00Z") {
  StationLine s;
  s.call = call;
  s.points40 = points40;
  s.category = category;
  s.operators = operators.empty() ? call : operators;
  s.time = time;
  return PublishedLine(s);
}

// The calls of a category's table on the page, in the order shown, with their ranks.
constexpr const char* kRows =
    "Array.from(document.querySelectorAll('section')).map(s => s.querySelector('h2').textContent"
    " + ': ' + Array.from(s.querySelectorAll('tbody tr')).map(r => r.cells[0].textContent + ' ' +"
    " r.cells[1].textContent).join(', ')).join(' | ')";

class BoardBrowserTest : public InTempDir {};

TEST_F(BoardBrowserTest, TheLivePageRanksUpdatesEscapesWaitsAndComesBack) {
  const std::string markup = "<img src=x onerror=pwned=1>";
  const std::string markupUser = "<img_src=x_onerror=pwned=1_";
  ConfiguredNatsServer server(dir / "nats", "unused", {}, nullptr, false,
                              SponsorAuthorization({"S59ABC", "S51XY", "OK1ZZ", markupUser}));
  // The sponsor's stream keeps each entrant's lines; three stations published before the
  // board starts.
  const ScoreCapture stream(LoggedIn(server.Url(), "sponsor"), "kal.live");
  ASSERT_TRUE(stream.Ready());
  const auto publish = [&](const std::string& user, const std::string& text) {
    return Publish(LoggedIn(server.Url(), user), "kal.live." + user, text);
  };
  ASSERT_TRUE(publish("S59ABC", Line("S59ABC", 4)));
  ASSERT_TRUE(publish("S51XY", Line("S51XY", 10)));
  ASSERT_TRUE(publish("OK1ZZ", Line("OK1ZZ", 2, "B")));

  WriteFileWithMode(dir / "board-pw", "board-pw\n", 0600);
  BoardProcess board({"--results", server.Url() + "/kal.live", "--results-user", "board",
                      "--results-password-file", (dir / "board-pw").string()},
                     dir / "board.log");
  ASSERT_TRUE(board.Listening());
  HeadlessChromium browser(dir / "profile");
  ASSERT_TRUE(browser.Open(board.Url()));
  ASSERT_TRUE(browser.WaitFor("document.getElementById('status').dataset.state === 'live'"))
      << browser.Evaluate("document.body.innerText").value_or("?");
  ASSERT_TRUE(browser.WaitFor("document.querySelectorAll('tbody tr').length === 3"));

  EXPECT_EQ(browser.Evaluate(kRows), "A: 1 S51XY, 2 S59ABC | B: 1 OK1ZZ");
  EXPECT_EQ(browser.Evaluate("document.querySelector('tbody tr').innerText.split('\\t').slice(0, 8)"
                             ".join(' ')"),
            "1 S51XY S51XY 1 3 12 2 24");

  // A new report, and one with markup in its call and operators: shown without a reload, as
  // text.
  ASSERT_TRUE(browser.Evaluate("window.sameDocument = 'yes'"));
  ASSERT_TRUE(publish("S59ABC", Line("S59ABC", 40, "A", "S59ABC", "2026-12-26T14:04:00Z")));
  ASSERT_TRUE(publish(markupUser, Line(markup, 1, "A", "<script>window.pwned=2</script>")));
  ASSERT_TRUE(browser.WaitFor("document.querySelectorAll('tbody tr').length === 4"));
  EXPECT_EQ(browser.Evaluate(kRows), "A: 1 S59ABC, 2 S51XY, 3 " + markup + " | B: 1 OK1ZZ");
  EXPECT_EQ(browser.Evaluate("window.sameDocument"), "yes");
  EXPECT_EQ(browser.Evaluate("typeof window.pwned"), "undefined");
  EXPECT_EQ(browser.Evaluate("document.querySelectorAll('main img, main script').length"), "0");
  EXPECT_NE(browser.Evaluate("document.body.innerText")->find("<script>window.pwned=2</script>"),
            std::string::npos);
  // Malformed and oversized messages are counted on the page, and change nothing.
  ASSERT_TRUE(publish("OK1ZZ", "{\"call\":\"OK1ZZ\""));
  ASSERT_TRUE(publish("OK1ZZ", std::string(20000, ' ')));
  ASSERT_TRUE(browser.WaitFor("document.getElementById('ignored').textContent === '2'"));
  EXPECT_TRUE(browser.Screenshot(std::filesystem::path(KALDERON_BUILD_DIR) / "board-live.png"));
  // On a phone the page itself fits the width (each table scrolls on its own), and the
  // keyboard's first Tab reaches the link to the scores.
  ASSERT_TRUE(browser.SetViewport(390, 844, true));
  ASSERT_TRUE(browser.WaitFor("window.innerWidth === 390"));
  EXPECT_EQ(browser.Evaluate("document.documentElement.scrollWidth <= window.innerWidth"), "true");
  EXPECT_EQ(browser.Evaluate("getComputedStyle(document.querySelector('td.wide')).display"),
            "none");
  EXPECT_TRUE(browser.Screenshot(std::filesystem::path(KALDERON_BUILD_DIR) / "board-phone.png"));
  ASSERT_TRUE(browser.PressKey("Tab", 9));
  EXPECT_EQ(browser.Evaluate("document.activeElement.textContent"), "Skip to the scores");
  ASSERT_TRUE(browser.PressKey("Enter", 13));
  EXPECT_TRUE(browser.WaitFor("location.hash === '#board'"));
  ASSERT_TRUE(browser.SetViewport(1100, 800, false));

  // The server goes away: the page says it waits; back, the board takes up the new reports.
  server.Stop();
  ASSERT_TRUE(browser.WaitFor(
      "document.getElementById('status').textContent.startsWith('Waiting for the results "
      "server')"));
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(browser.WaitFor("document.getElementById('status').dataset.state === 'live'"));
  ASSERT_TRUE(publish("S51XY", Line("S51XY", 100, "A", "S51XY", "2026-12-26T14:06:00Z")));
  ASSERT_TRUE(
      browser.WaitFor("document.querySelector('tbody tr').cells[1].textContent === "
                      "'S51XY'"));
  EXPECT_EQ(browser.Evaluate("window.sameDocument"), "yes");
  EXPECT_EQ(board.Stop(), 0);
  // It said where it serves, and nothing else (a sanitizer's report would be here too).
  std::ifstream log(dir / "board.log");
  const std::string said{std::istreambuf_iterator<char>(log), {}};
  EXPECT_EQ(said, "kalderon-board: serving " + board.Url() + "\n");
}

TEST_F(BoardBrowserTest, TheFinalResultsShowTheCheckedScoresAndEachReportOneLinkAway) {
  const std::filesystem::path out = dir / "out";
  std::filesystem::create_directory(out);
  std::ofstream(out / "results.csv")
      << "call,category,claimed_score,qsos,points,multipliers,score,rank\n"
         "S59ABC,A,120,10,20,5,100,1\nS51XY,A,100,9,18,5,90,2\n";
  std::ofstream(out / "checks.csv") << "call,line,finding,detail\nS59ABC,12,busted call,S51XX\n";
  std::ofstream(out / "S59ABC.txt") << "Checked log of S59ABC\n<b>not bold</b>\n";
  BoardProcess board({"--final", out.string()}, dir / "board.log");
  ASSERT_TRUE(board.Listening());
  HeadlessChromium browser(dir / "profile");
  ASSERT_TRUE(browser.Open(board.Url()));
  ASSERT_TRUE(browser.WaitFor("document.querySelectorAll('tbody tr').length === 2"));
  EXPECT_EQ(browser.Evaluate("Array.from(document.querySelectorAll('tbody tr')).map(r => "
                             "r.innerText.replaceAll('\\t', ' ')).join(' | ')"),
            "1 S59ABC 120 10 20 5 100 -20 | 2 S51XY 100 9 18 5 90 -10");
  EXPECT_TRUE(browser.Screenshot(std::filesystem::path(KALDERON_BUILD_DIR) / "board-final.png"));
  // Without a mouse: Tab past the link to the scores and the table reaches the first report,
  // Enter follows it.
  for (int tabs = 0; tabs < 3 && browser.Evaluate("document.activeElement.tagName + "
                                                  "document.activeElement.textContent") !=
                                     "AS59ABC";
       ++tabs) {
    ASSERT_TRUE(browser.PressKey("Tab", 9));
  }
  EXPECT_EQ(browser.Evaluate("document.activeElement.getAttribute('href')"), "/report/S59ABC");
  ASSERT_TRUE(browser.PressKey("Enter", 13));
  ASSERT_TRUE(
      browser.WaitFor("location.pathname === '/report/S59ABC' && "
                      "document.querySelector('pre') !== null"));
  EXPECT_EQ(browser.Evaluate("document.querySelector('pre').textContent"),
            "Checked log of S59ABC\n<b>not bold</b>\n");
  EXPECT_EQ(browser.Evaluate("document.querySelectorAll('pre b').length"), "0");
  EXPECT_EQ(browser.Evaluate("document.querySelector('tbody tr').innerText.replaceAll('\\t', ' ')"),
            "12 busted call S51XX");
}

}  // namespace
}  // namespace kal::test
