#pragma once
// Test helpers for the link to the other stations: a nats-server with JetStream on a free
// port of the loopback address, its store in a directory of its own, started and stopped by
// its own pid; and a cluster of three (or more) such servers routed to one another, whose
// JetStream replicates the bucket.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "nats_server_program.h"
#include "rigctld_process.h"

namespace kal::test {

// One HTTP GET on the loopback address; the whole answer (status line, headers and body), or
// "" when nothing answered within the time.
inline std::string HttpGet(int port, const std::string& path, int timeoutMs = 1000) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(port);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      pollfd ready{fd, POLLIN, 0};
      char buffer[4096];
      while (poll(&ready, 1, timeoutMs) == 1) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  close(fd);
  return answer;
}

class NatsServer {
 public:
  explicit NatsServer(std::filesystem::path store)
      : port_(FreeLoopbackPort()), store_(std::move(store)) {
    Start();
  }
  // Not started yet: a member of a cluster, given its name and the arguments for the routes.
  NatsServer(std::filesystem::path store, std::string name, std::vector<std::string> extra)
      : port_(FreeLoopbackPort()),
        monitorPort_(FreeLoopbackPort()),
        store_(std::move(store)),
        name_(std::move(name)),
        extra_(std::move(extra)) {}
  ~NatsServer() { Stop(); }
  NatsServer(const NatsServer&) = delete;
  // Set before the first start: a server as Debian's own unit runs it, without JetStream.
  bool withJetStream = true;
  NatsServer& operator=(const NatsServer&) = delete;

  std::string Url() const { return "nats://127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  const std::filesystem::path& Store() const { return store_; }
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Started and accepting clients (for a cluster member: not yet necessarily in the cluster).
  // A first start whose client or monitor port another process took meanwhile is tried again
  // on other ports; a later start keeps its URL.
  bool Start() {
    if (pid_ > 0) return true;
    for (int tries = 0; !everStarted_ && tries < 5; ++tries) {
      if (StartOnce()) return everStarted_ = true;
      End(SIGKILL);  // one that never came to accept
      port_ = FreeLoopbackPort();
      if (monitorPort_ > 0) monitorPort_ = FreeLoopbackPort();
    }
    return StartOnce();
  }
  void Stop() { End(SIGTERM); }
  // One start on the ports it has now.
  bool StartOnce() {
    if (pid_ > 0) return true;
    std::filesystem::create_directories(store_);
    // Its messages go to a file beside the store, not into the test's output.
    const std::string portText = std::to_string(port_), storeText = store_.string(),
                      logText = storeText + ".log", monitorText = std::to_string(monitorPort_);
    std::vector<std::string> args = {"nats-server", "-js", "-sd",    storeText, "-a",
                                     "127.0.0.1",   "-p",  portText, "-l",      logText};
    if (!withJetStream) args.erase(args.begin() + 1, args.begin() + 4);
    if (monitorPort_ > 0) args.insert(args.end(), {"-m", monitorText});
    if (!name_.empty()) args.insert(args.end(), {"-n", name_});
    args.insert(args.end(), extra_.begin(), extra_.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string program = NatsServerProgram();
    pid_ = fork();
    if (pid_ == 0) {
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    return WaitListening(pid_, port_);
  }
  // Killed at once, as a computer that loses its power: no goodbye to the cluster.
  void Kill() { End(SIGKILL); }
  // Stopped, its store removed, started again: a new, empty server on the same port.
  bool StartAfresh() {
    Stop();
    std::filesystem::remove_all(store_);
    return Start();
  }
  // For a cluster member: true once it says it is healthy, JetStream in contact with the
  // cluster's leader and its copies of the streams current.
  bool Healthy() const {
    return monitorPort_ > 0 && pid_ > 0 &&
           HttpGet(monitorPort_, "/healthz").find("\"status\":\"ok\"") != std::string::npos;
  }
  // For a cluster member: how many other servers it is routed to now (-1: no answer).
  int Routes() const {
    if (monitorPort_ <= 0 || pid_ <= 0) return -1;
    const std::string answer = HttpGet(monitorPort_, "/routez");
    const std::string field = "\"num_routes\":";
    std::size_t at = answer.find(field);
    if (at == std::string::npos) return -1;
    at = answer.find_first_not_of(' ', at + field.size());
    return at == std::string::npos ? -1 : std::atoi(answer.c_str() + at);
  }

 private:
  void End(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  int port_;
  int monitorPort_ = 0;
  std::filesystem::path store_;
  std::string name_;
  std::vector<std::string> extra_;
  pid_t pid_ = -1;
  bool everStarted_ = false;
};

// Servers "n1", "n2", ... on the loopback address, each routed to all the others, forming the
// JetStream cluster "kalderon"; each server's store is dir/nN, its messages in dir/nN.log.
// `extra` goes to every server's command line (such as "--no_advertise=true", which keeps
// clients on the URLs they were given, a test's proxies say).
class NatsCluster {
 public:
  explicit NatsCluster(const std::filesystem::path& dir, int size = 3,
                       const std::vector<std::string>& extra = {}) {
    std::vector<int> routePorts;
    for (int i = 0; i < size; ++i) routePorts.push_back(FreeLoopbackPort());
    for (int i = 0; i < size; ++i) {
      std::string routes;
      for (int j = 0; j < size; ++j) {
        if (j == i) continue;
        if (!routes.empty()) routes += ',';
        routes += RouteUrl(routePorts[j]);
      }
      const std::string name = std::string("n").append(std::to_string(i + 1));
      std::vector<std::string> args = {"--cluster_name",        "kalderon", "--cluster",
                                       RouteUrl(routePorts[i]), "--routes", routes};
      args.insert(args.end(), extra.begin(), extra.end());
      servers_.push_back(std::make_unique<NatsServer>(dir / name, name, std::move(args)));
    }
    started_ = true;
    for (auto& server : servers_) started_ = server->Start() && started_;
    started_ = started_ && WaitHealthy();
  }
  NatsCluster(const NatsCluster&) = delete;
  NatsCluster& operator=(const NatsCluster&) = delete;

  // Every server started, routed to the others and healthy.
  bool Started() const { return started_; }
  int Size() const { return static_cast<int>(servers_.size()); }
  NatsServer& Server(int i) { return *servers_[static_cast<std::size_t>(i)]; }
  // Every server's URL, comma-separated, as --net takes them.
  std::string Urls() const {
    std::string urls;
    for (const auto& server : servers_) {
      if (!urls.empty()) urls += ',';
      urls += server->Url();
    }
    return urls;
  }
  // True once every running server is routed to every other running one and healthy, which
  // a JetStream cluster is only with a quorum of its servers running: its leader elected and
  // every stream's copies current. (A client then learns of every running server.)
  bool WaitHealthy(int timeoutMs = 30000) {
    return WaitUntil(
        [this] {
          int running = 0;
          for (const auto& server : servers_) running += server->Running() ? 1 : 0;
          for (const auto& server : servers_) {
            if (!server->Running()) continue;
            if (server->Routes() < running - 1 || !server->Healthy()) return false;
          }
          return true;
        },
        timeoutMs);
  }

 private:
  static std::string RouteUrl(int port) { return "nats://127.0.0.1:" + std::to_string(port); }

  std::vector<std::unique_ptr<NatsServer>> servers_;
  bool started_ = false;
};

}  // namespace kal::test
