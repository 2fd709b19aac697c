// The options --net (one server or several) and --station: their values and what is wrong
// with them.
#include "control/net_options.h"

#include <gtest/gtest.h>

#include <string>

#include "control/command_line.h"

namespace kal::control {
namespace {

// An accepted row must give settings and leave the problem empty; a rejected one must give no
// settings and a message that begins with the row's text.
TEST(NetOptionsTest, SettingsOrTheProblemForEachCommandLine) {
  struct Case {
    std::optional<std::string> url, station;
    bool logName;
    std::string problem;  // what the message begins with; empty: accepted
    // Compared for accepted rows alone, so rejected rows leave both empty.
    std::string settledUrl, settledStation;
  };
  const Case cases[] = {
      {"nats://10.0.0.5:4222", "1", true, "", "nats://10.0.0.5:4222", "1"},
      {"nats://shack", "r", true, "", "nats://shack:4222", "R"},
      {"nats://shack/", "M2", true, "", "nats://shack:4222", "M2"},
      {"nats://[::1]", "2", true, "", "nats://[::1]:4222", "2"},
      {"nats://[::1]:5000", "2", true, "", "nats://[::1]:5000", "2"},
      {"nats://a,nats://b:5000/,nats://[::1]", "1", true, "",
       "nats://a:4222,nats://b:5000,nats://[::1]:4222", "1"},
      {"nats://a,,nats://b", "1", true, "--net: '' is not nats://HOST[:PORT]", "", ""},
      {"nats://a,", "1", true, "--net: '' is not", "", ""},
      {"nats://a,nats://b:0", "1", true, "--net: 'nats://b:0' has a port", "", ""},
      {"nats://a, nats://b", "1", true, "--net: ' nats://b' is not", "", ""},
      {"nats://shack", std::nullopt, true, "--net URL and --station ID go together", "", ""},
      {std::nullopt, "1", true, "--net URL and --station ID go together", "", ""},
      {"http://shack", "1", true, "--net: 'http://shack' is not nats://HOST[:PORT]", "", ""},
      {"nats://", "1", true, "--net: 'nats://' is not", "", ""},
      {"nats://sh ack", "1", true, "--net: 'nats://sh ack' is not", "", ""},
      {"nats://shack:0", "1", true, "--net: 'nats://shack:0' has a port", "", ""},
      {"nats://shack:99999", "1", true, "--net: 'nats://shack:99999' has a port", "", ""},
      {"nats://:4222", "1", true, "--net: 'nats://:4222' names no host", "", ""},
      {"nats://shack", "123", true, "--station: '123' is not a transmitter ID", "", ""},
      {"nats://shack", "1/", true, "--station: '1/' is not a transmitter ID", "", ""},
      {"nats://shack", "1", false, "--net needs the log name on the command line", "", ""},
  };
  for (const Case& c : cases) {
    NetArguments arguments{c.url, c.station};
    std::string problem;
    auto settings = NetSettingsFor(arguments, c.logName, problem);
    // starts_with("") holds for any string, so the second half is what catches a message on an
    // accepted row.
    EXPECT_TRUE(problem.starts_with(c.problem) && (c.problem.empty() == problem.empty()))
        << (c.url ? *c.url : "-") << ": " << problem;
    EXPECT_EQ(settings.has_value(), c.problem.empty());
    if (!settings) continue;
    EXPECT_EQ(settings->url, c.settledUrl);
    EXPECT_EQ(settings->station, c.settledStation);
  }
  NetArguments none;
  // Filled beforehand, so the check below passes only if the call clears it. With neither option
  // given there is no link and no error, even without a log name.
  std::string problem = "x";
  EXPECT_FALSE(NetSettingsFor(none, false, problem));
  EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace kal::control

namespace kal::control {
namespace {

TEST(NetOptionsTest, TheCommandLineAndTheSettingsFileGiveTheLink) {
  CommandLine line;
  std::string problem;
  // Covers a value after = and one in the next argument, and a shortened name: --sta is taken as
  // --station.
  ASSERT_TRUE(ParseCommandLine({"--net=nats://shack", "--sta", "r", "TEST"}, line, problem));
  OptionValues file;
  ASSERT_TRUE(ParseSettingsFile("station = 2\n", "k.conf", file, problem));
  StationSettings settings;
  ASSERT_TRUE(ResolveSettings(line.values, file, "k.conf", settings, problem)) << problem;
  ASSERT_TRUE(settings.net);
  EXPECT_EQ(settings.net->url, "nats://shack:4222");
  EXPECT_EQ(settings.net->station, "R");  // the command line wins

  ASSERT_TRUE(ParseSettingsFile("net = nats://shack\nstation = 123\n", "k.conf", file, problem));
  EXPECT_FALSE(ResolveSettings({}, file, "k.conf", settings, problem));
  EXPECT_EQ(problem,
            "k.conf:2: station: '123' is not a transmitter ID: one or two letters or "
            "digits (1, 2, R, M)");
  // A fresh object, because settings already holds a net from the first call.
  StationSettings alone;
  ASSERT_TRUE(ResolveSettings({}, {}, "k.conf", alone, problem));
  EXPECT_FALSE(alone.net);
}

}  // namespace
}  // namespace kal::control
