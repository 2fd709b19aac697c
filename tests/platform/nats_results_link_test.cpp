// The claimed score's link to a real nats-server started by the test, read back from a
// stream the sponsor keeps: what is offered goes out, and only the latest score waits while
// the server is away.
#include "platform/net/nats_results_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nats_server_process.h"
#include "results_capture.h"
#include "test_support.h"

namespace kal::platform {
namespace {

class NatsResultsLinkTest : public test::InTempDir {};

TEST_F(NatsResultsLinkTest, TheLatestScoreGoesOutAlsoAfterTheServerWasAway) {
  test::NatsServer server(dir / "store");
  const test::ScoreCapture capture(server.Url(), "live");
  ASSERT_TRUE(capture.Ready());
  NatsResultsLink link(server.Url());
  link.Offer("live.S59ABC", "first");
  ASSERT_TRUE(link.WaitAllOut(10'000));
  // Confirmed by the server; the stream stores it on a thread of its own.
  std::vector<test::CapturedScore> scores;
  auto stored = [&](std::size_t n) {
    return test::WaitUntil([&] {
      scores = capture.Scores(server.Url());
      return scores.size() >= n;
    });
  };
  ASSERT_TRUE(stored(1));
  EXPECT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].subject, "live.S59ABC");
  EXPECT_EQ(scores[0].text, "first");

  server.Stop();
  link.Offer("live.S59ABC", "second");
  link.Offer("live.S59ABC", "third");  // replaces the second, which never went out
  EXPECT_FALSE(link.WaitAllOut(300));  // no server: nothing can be confirmed
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(link.WaitAllOut(10'000));
  ASSERT_TRUE(stored(2));
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[1].text, "third");
}

}  // namespace
}  // namespace kal::platform
