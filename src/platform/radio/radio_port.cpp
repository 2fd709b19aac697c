#include "platform/radio/radio_port.h"

#include <grp.h>
#include <netdb.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/radio/rigctld_link.h"

namespace kal::platform {
namespace {

std::string GroupName(gid_t gid) {
  std::string buffer(4096, '\0');
  group entry{};
  group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::to_string(gid);
  }
  return found->gr_name;
}

// Whether the path names a terminal device, as serial ports are, told without opening it: a
// character device whose kernel class is "tty". A character device the kernel does not list
// (a pseudo-terminal, or no /sys) is taken; a regular file, a directory or /dev/null is not.
bool IsSerialDevice(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const std::string entry = "/sys/dev/char/" + std::to_string(major(info.st_rdev)) + ":" +
                            std::to_string(minor(info.st_rdev));
  struct stat listed {};
  if (::stat(entry.c_str(), &listed) != 0) return true;
  char target[4096];
  const ssize_t n = ::readlink((entry + "/subsystem").c_str(), target, sizeof target - 1);
  if (n <= 0) return true;
  const std::string subsystem(target, static_cast<std::size_t>(n));
  return subsystem.ends_with("/tty");
}

}  // namespace

RadioFault SerialPortFault(const std::string& path, std::string* group) {
  if (group != nullptr) group->clear();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return errno == EACCES ? RadioFault::PortDenied : RadioFault::NoSuchPort;
  }
  // Asked without opening it: opening a serial port may switch its control lines.
  if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
    // Joining the group helps only when the group may read and write the port; joining root
    // is never the answer.
    const bool groupMayUse = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (group != nullptr && groupMayUse && info.st_gid != 0) *group = GroupName(info.st_gid);
    return RadioFault::PortDenied;
  }
  return RadioFault::None;
}

std::string SerialPortProblem(const std::string& path) {
  std::string group;
  switch (SerialPortFault(path, &group)) {
    case RadioFault::NoSuchPort:
      return "'" + path + "': no such device (is the radio's cable plugged in?)";
    case RadioFault::PortDenied:
      if (group.empty()) {
        return "'" + path +
               "': permission denied; ask the computer's administrator for read and write "
               "access to it (Debian gives serial ports to the group 'dialout')";
      }
      return "'" + path + "': permission denied; join the group '" + group +
             "' (sudo usermod -aG " + group + " $USER, then log in again)";
    default:
      break;
  }
  if (!IsSerialDevice(path)) return "'" + path + "': not a serial device";
  return {};
}

std::string RigctldHostProblem(const std::string& address, int timeoutMs) {
  // The name service may take long to answer: it is asked on a thread of its own, which is
  // left to finish by itself when the wait is over.
  struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool unknown = false;
  };
  auto lookup = std::make_shared<Lookup>();
  const std::string host = SplitRigctldAddress(address).host;
  std::thread([lookup, host] {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc == 0) ::freeaddrinfo(found);
    std::lock_guard lock(lookup->mutex);
    lookup->unknown = rc == EAI_NONAME || rc == EAI_FAIL
#ifdef EAI_NODATA
                      || rc == EAI_NODATA
#endif
        ;
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock lock(lookup->mutex);
  lookup->done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&] { return lookup->finished; });
  if (!lookup->unknown) return {};
  return "unknown host '" + host + "'";
}

}  // namespace kal::platform
