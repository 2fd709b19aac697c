// The station's NATS server as the package ships it: the configuration the unit runs starts a
// real nats-server with JetStream on its own, and the cluster's and the permissions'
// examples are configurations nats-server takes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nats_access_fixture.h"
#include "nats_server_process.h"
#include "nats_server_program.h"
#include "test_support.h"

namespace kal::test {
namespace {

const std::filesystem::path kPackaging = KALDERON_SOURCE_DIR "/packaging/nats";

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), to), at += to.size();
  return text;
}

// Runs nats-server with the arguments; its exit status, or -1 when it could not run.
int RunNatsServer(const std::vector<std::string>& arguments) {
  const std::string program = NatsServerProgram();
  std::vector<std::string> args = {"nats-server"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class StationServerConfig : public InTempDir {};

// The unit's configuration, its store moved into the test's directory and its port onto a
// free one of the loopback address: JetStream runs, its store where the file says.
TEST_F(StationServerConfig, TheShippedConfigurationRunsJetStreamWithItsStore) {
  const std::string shipped = ReadText(kPackaging / "kalderon-nats.conf");
  ASSERT_NE(shipped.find("store_dir: /var/lib/kalderon-nats"), std::string::npos);
  const std::filesystem::path store = dir / "store", config = dir / "nats-server.conf";
  std::ofstream(config) << Replaced(shipped, "/var/lib/kalderon-nats", store.string());
  const int port = FreeLoopbackPort(), monitor = FreeLoopbackPort();
  const std::string program = NatsServerProgram();
  const std::string log = (dir / "server.log").string(), portText = std::to_string(port),
                    monitorText = std::to_string(monitor), configText = config.string();
  pid_t pid = fork();
  if (pid == 0) {
    execl(program.c_str(), "nats-server", "-c", configText.c_str(), "-a", "127.0.0.1", "-p",
          portText.c_str(), "-m", monitorText.c_str(), "-l", log.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(WaitListening(pid, port)) << ReadText(log);
  std::string jetStream;
  EXPECT_TRUE(WaitUntil([&] {
    jetStream = HttpGet(monitor, "/jsz");
    return jetStream.find(store.string()) != std::string::npos;
  })) << jetStream;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// The examples as nats-server reads them (-t: the configuration is checked, nothing started);
// the permissions' example with certificates that exist.
TEST_F(StationServerConfig, TheExamplesAreConfigurationsTheServerTakes) {
  TestCertificates certificates;
  ASSERT_TRUE(MakeTestCertificates(dir / "tls", certificates));
  const std::string permissions =
      Replaced(Replaced(ReadText(kPackaging / "nats-permissions.conf"), "/etc/kalderon/server.pem",
                        certificates.serverCert.string()),
               "/etc/kalderon/server.key", certificates.serverKey.string());
  std::ofstream(dir / "permissions.conf") << permissions;
  for (const std::filesystem::path& config :
       {kPackaging / "kalderon-nats.conf", kPackaging / "nats-cluster.conf",
        dir / "permissions.conf"}) {
    EXPECT_EQ(RunNatsServer({"-t", "-c", config.string()}), 0) << config;
  }
  // The check is no formality: a file it cannot read is refused.
  EXPECT_NE(RunNatsServer({"-t", "-c", (dir / "none.conf").string()}), 0);
}

}  // namespace
}  // namespace kal::test
