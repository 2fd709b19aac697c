#pragma once
// A go-between on the loopback address for any TCP client of a test's server (a nats-server,
// say): it passes the bytes both ways as they come, and a test may pull the cable. Cut ends
// every connection through it at once and turns new ones away until Restore; Stall keeps the
// connections open but lets nothing through either way (a cable pulled without the far end
// noticing), new ones too, until Restore. The server's port may go away and come back
// meanwhile: each new client connection is tried on it afresh.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rigctld_process.h"

namespace kal::test {

class TcpProxy {
 public:
  enum class Mode { Pass, Cut, Stall };

  explicit TcpProxy(int serverPort) : serverPort_(serverPort) {
    listener_ = ListenOnLoopback(port_, 16);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~TcpProxy() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    acceptor_.join();
    close(listener_);
    for (std::thread& t : pumps_) t.join();
  }
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  int Port() const { return port_; }
  std::string Url() const { return "nats://127.0.0.1:" + std::to_string(port_); }

  void Cut() { Set(Mode::Cut); }
  void Stall() { Set(Mode::Stall); }
  void Restore() { Set(Mode::Pass); }
  Mode Now() const {
    std::lock_guard lock(mutex_);
    return mode_;
  }
  // How many client connections it has passed on to the server so far.
  int Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
  }

 private:
  static constexpr int kPollMs = 20;

  void Set(Mode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    if (mode == Mode::Cut) ++generation_;  // the pumps of every connection so far end
  }

  // What a pump of the connection made in `generation` does now: false once it is to end.
  bool Go(uint64_t generation, bool& flowing) const {
    std::lock_guard lock(mutex_);
    flowing = mode_ == Mode::Pass;
    return !stopping_ && generation == generation_;
  }

  void Accept() {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, kPollMs) <= 0) continue;
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      const int server = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address = Loopback(serverPort_);
      const bool connected =
          connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      std::lock_guard lock(mutex_);
      if (!connected || mode_ == Mode::Cut || stopping_) {
        close(server);
        close(client);
        continue;
      }
      ++connections_;
      const uint64_t generation = generation_;
      pumps_.emplace_back([this, client, server, generation] { Pump(client, server, generation); });
    }
  }

  // Passes what one end sent to the other while the mode lets it; false when an end is gone
  // or the pump is to end.
  bool Forward(int from, int to, uint64_t generation) {
    char buffer[16384];
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0) return false;
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(n)) {
      bool flowing = false;
      if (!Go(generation, flowing)) return false;
      pollfd writable{to, POLLOUT, 0};
      if (!flowing || poll(&writable, 1, kPollMs) <= 0) continue;
      const ssize_t sent =
          send(to, buffer + done, static_cast<std::size_t>(n) - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (sent > 0) done += static_cast<std::size_t>(sent);
    }
    return true;
  }

  void Pump(int client, int server, uint64_t generation) {
    for (bool flowing = false; Go(generation, flowing);) {
      if (!flowing) {
        poll(nullptr, 0, kPollMs);
        continue;
      }
      pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (poll(fds, 2, kPollMs) <= 0) continue;
      if (fds[0].revents != 0 && !Forward(client, server, generation)) break;
      if (fds[1].revents != 0 && !Forward(server, client, generation)) break;
    }
    close(client);
    close(server);
  }

  const int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> pumps_;
  mutable std::mutex mutex_;
  Mode mode_ = Mode::Pass;
  uint64_t generation_ = 0;
  int connections_ = 0;
  bool stopping_ = false;
};

}  // namespace kal::test
