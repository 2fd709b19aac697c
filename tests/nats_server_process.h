#pragma once
// Test helper for the link to the other stations: a nats-server with JetStream on a free
// port of the loopback address, its store in a directory of its own, started and stopped by
// its own pid.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "rigctld_process.h"

namespace kal::test {

class NatsServer {
 public:
  explicit NatsServer(std::filesystem::path store)
      : port_(FreeLoopbackPort()), store_(std::move(store)) {
    Start();
  }
  ~NatsServer() { Stop(); }
  NatsServer(const NatsServer&) = delete;
  NatsServer& operator=(const NatsServer&) = delete;

  std::string Url() const { return "nats://127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  const std::filesystem::path& Store() const { return store_; }

  bool Start() {
    if (pid_ > 0) return true;
    std::filesystem::create_directories(store_);
    // Its messages go to a file beside the store, not into the test's output.
    const std::string portText = std::to_string(port_), storeText = store_.string(),
                      logText = storeText + ".log";
    pid_ = fork();
    if (pid_ == 0) {
      execlp("nats-server", "nats-server", "-js", "-sd", storeText.c_str(), "-a", "127.0.0.1", "-p",
             portText.c_str(), "-l", logText.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return WaitUntil([this] { return Accepts(port_); });
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Stopped, its store removed, started again: a new, empty server on the same port.
  bool StartAfresh() {
    Stop();
    std::filesystem::remove_all(store_);
    return Start();
  }

 private:
  int port_;
  std::filesystem::path store_;
  pid_t pid_ = -1;
};

}  // namespace kal::test
