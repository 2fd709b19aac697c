#pragma once
// Test helpers for rig control: hamlib's rigctld with its dummy radio on the loopback
// address, started, paused and stopped by its own pid, a listener that accepts and never
// answers, rigctl to read or set the dummy radio from outside, and the kernel's view of the
// TCP connections to a port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kal::test {

inline sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A socket listening on 127.0.0.1 at a port the kernel picks, which goes into `port`.
inline int ListenOnLoopback(int& port, int backlog) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  listen(fd, backlog);
  return fd;
}

// Sends all the bytes unless the other end is gone.
inline void SendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

inline bool CanBind(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(port);
  bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// A port on 127.0.0.1 that nothing listens on now, picked below the range the kernel hands
// to the outgoing end of connections: the many clients of tests running side by side never
// take it before the server that is started on it.
inline int FreeLoopbackPort() {
  static std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> range(12000, 32000);
  for (int tries = 0; tries < 500; ++tries) {
    const int port = range(pick);
    if (CanBind(port)) return port;
  }
  return 0;
}

inline bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(port);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// Polls the condition until it holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// Waits until the child `pid` accepts on the port. False, the child reaped and `pid` -1, as
// soon as it has ended instead (its port taken by another, say): never the other's server.
inline bool WaitListening(pid_t& pid, int port) {
  bool ended = false;
  const bool done = WaitUntil([&] {
    ended = waitpid(pid, nullptr, WNOHANG) == pid;
    return ended || Accepts(port);
  });
  if (ended) pid = -1;
  return done && !ended;
}

// rigctld -m 1 (PTT through the radio itself) on 127.0.0.1:port, for the life of this object.
class Rigctld {
 public:
  explicit Rigctld(int port) : port_(port) { Start(); }
  ~Rigctld() { Stop(); }
  Rigctld(const Rigctld&) = delete;
  Rigctld& operator=(const Rigctld&) = delete;

  bool Start() {
    if (pid_ > 0) return true;
    std::string portText = std::to_string(port_);
    pid_ = fork();
    if (pid_ == 0) {
      execlp("rigctld", "rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t",
             portText.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return WaitListening(pid_, port_);
  }
  // SIGSTOP and SIGCONT: the process stands still with its sockets open, as a hung one does.
  void Pause() { kill(pid_, SIGSTOP); }
  void Resume() { kill(pid_, SIGCONT); }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    kill(pid_, SIGCONT);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int port_;
  pid_t pid_ = -1;
};

// One rigctl command against the rigctld at the address; its output without the last newline.
inline std::string Rigctl(const std::string& address, const std::string& command) {
  std::string line = "rigctl -m 2 -r " + address + " " + command + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A setting the test needs before it starts (the dummy radio's frequency or mode): tried again
// while rigctl fails, which a loaded machine may make it do once; whether it was taken.
inline bool RigctlSet(const std::string& address, const std::string& command) {
  const std::string line = "rigctl -m 2 -r " + address + " " + command + " >/dev/null 2>&1";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    if (std::system(line.c_str()) == 0) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// A TCP listener on 127.0.0.1 that accepts every connection and never answers.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ListenOnLoopback(port_, 16);
    acceptor_ = std::thread([this] {
      for (;;) {
        int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        clients_.push_back(client);
      }
    });
  }
  ~SilentListener() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    acceptor_.join();
    for (int client : clients_) close(client);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<int> clients_;
};

// One IPv4 TCP socket as /proc/net/tcp shows it.
struct TcpSocket {
  int localPort = 0, remotePort = 0;
  int state = 0;  // the kernel's TCP state: 1 ESTABLISHED, 2 SYN_SENT, 6 TIME_WAIT
};
inline constexpr int kTcpEstablished = 1;
inline constexpr int kTcpSynSent = 2;
inline constexpr int kTcpTimeWait = 6;

inline std::vector<TcpSocket> TcpSockets() {
  std::vector<TcpSocket> sockets;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    TcpSocket entry;
    entry.localPort = std::stoi(local.substr(local.find(':') + 1), nullptr, 16);
    entry.remotePort = std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16);
    entry.state = std::stoi(state, nullptr, 16);
    sockets.push_back(entry);
  }
  return sockets;
}

// Connections to a stopped listener until its queue is full, as after a long stop of a
// process that others keep calling; closed with this object. The queue is full once a connect
// is not taken within a second, when TCP first sends it again.
class QueueFiller {
 public:
  explicit QueueFiller(int port) {
    for (int i = 0; i < 64 && !full_; ++i) {
      int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_in address = Loopback(port);
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      sockaddr_in local{};
      socklen_t length = sizeof local;
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
      ownPorts_.insert(ntohs(local.sin_port));
      fds_.push_back(fd);
      pollfd entry{fd, POLLOUT, 0};
      full_ = poll(&entry, 1, 1000) == 0;
    }
  }
  ~QueueFiller() {
    for (int fd : fds_) close(fd);
  }
  QueueFiller(const QueueFiller&) = delete;
  QueueFiller& operator=(const QueueFiller&) = delete;
  bool Full() const { return full_; }
  bool Mine(int localPort) const { return ownPorts_.count(localPort) != 0; }

 private:
  std::vector<int> fds_;
  std::set<int> ownPorts_;
  bool full_ = false;
};

}  // namespace kal::test
