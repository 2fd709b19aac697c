#pragma once
// A line-by-line go-between on the loopback address for a client of rigctld: what the client
// sends is passed on a line at a time, and a test may hold a command until it lets it go, or
// answer a command itself in rigctld's place (a radio that refuses it).
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rigctld_process.h"

namespace kal::test {

class RigctldProxy {
 public:
  // What to do with a command line from the client (without its newline).
  struct Rule {
    std::function<bool(const std::string& line)> matches;
    bool hold = false;                  // wait for Release() before passing it on
    std::optional<std::string> answer;  // answer the client with this instead of passing it on
  };

  explicit RigctldProxy(int serverPort) : serverPort_(serverPort) {
    listener_ = ListenOnLoopback(port_, 4);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~RigctldProxy() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      released_ = true;
    }
    changed_.notify_all();
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    acceptor_.join();
    for (std::thread& t : pumps_) t.join();
  }
  RigctldProxy(const RigctldProxy&) = delete;
  RigctldProxy& operator=(const RigctldProxy&) = delete;

  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  // The rule for the commands to come (replacing the one before).
  void Set(Rule rule) {
    std::lock_guard lock(mutex_);
    rule_ = std::move(rule);
  }
  // Waits until a held command is waiting; false when none came in time.
  bool WaitForHeld(int timeoutMs = 15000) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return holding_; });
  }
  // Lets the held command go on; the rule stays.
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Every command line the client sent so far.
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  void Accept() {
    for (;;) {
      int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      int server = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address = Loopback(serverPort_);
      if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(server);
        close(client);
        continue;
      }
      std::lock_guard lock(mutex_);
      if (stopping_) {
        close(server);
        close(client);
        return;
      }
      pumps_.emplace_back([this, client, server] { Pump(client, server); });
    }
  }

  // Passes the server's answers back as they come, and the client's commands a line at a
  // time through the rule.
  void Pump(int client, int server) {
    std::string pending;
    char buffer[4096];
    for (;;) {
      pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (poll(fds, 2, 50) < 0) break;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
      }
      if (fds[1].revents != 0) {
        ssize_t n = read(server, buffer, sizeof buffer);
        if (n <= 0) break;
        SendAll(client, std::string(buffer, static_cast<size_t>(n)));
      }
      if (fds[0].revents != 0) {
        ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
          std::string line = pending.substr(0, end);
          pending.erase(0, end + 1);
          if (!Forward(line, client, server)) break;
        }
      }
    }
    close(client);
    close(server);
  }

  bool Forward(const std::string& line, int client, int server) {
    std::unique_lock lock(mutex_);
    lines_.push_back(line);
    if (rule_.matches && rule_.matches(line)) {
      if (rule_.hold) {
        holding_ = true;
        released_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        holding_ = false;
        if (stopping_) return false;
      }
      if (rule_.answer) {
        std::string answer = *rule_.answer;
        lock.unlock();
        SendAll(client, answer);
        return true;
      }
    }
    lock.unlock();
    SendAll(server, line + "\n");
    return true;
  }

  const int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> pumps_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Rule rule_;
  std::vector<std::string> lines_;
  bool holding_ = false;
  bool released_ = false;
  bool stopping_ = false;
};

}  // namespace kal::test
