/*
 * Reads a small file whole through one descriptor: the file is opened, checked for type and
 * permissions, then read in chunks up to the limit. The first problem met skips or ends the
 * reading, and the caller then gets empty bytes with the text.
 */
#include "platform/files/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kal::platform {

std::string ReadKeyFile(const std::string& path, KeyFileKind kind, std::size_t maxBytes,
                        std::string& bytes) {
  bytes.clear();
  int fd;
  do {
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once, and the file type check
    // then turns it down.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) return kKeyFileMissing;
    return std::string("cannot be read (") + std::strerror(errno) + ")";
  }
  std::string problem;
  struct stat info {};
  // Asking the descriptor, not the path, means the file checked is the file read, even if the path
  // is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    problem = std::string("cannot be read (") + std::strerror(errno) + ")";
  } else if (!S_ISREG(info.st_mode)) {
    problem = "is not a regular file";
  } else if (kind == KeyFileKind::Secret && (info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    problem = std::string("is open to others (permissions ") + mode +
              "): only its owner may read it (chmod 600)";
  }
  char buffer[4096];
  while (problem.empty()) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    } else if (n == 0) {
      break;
    } else if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      problem = "is too long for what it should hold";
    } else {
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  explicit_bzero(buffer, sizeof buffer);  // a password read leaves no copy behind
  ::close(fd);
  if (!problem.empty()) bytes.clear();
  return problem;
}

}  // namespace kal::platform
