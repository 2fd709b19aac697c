/*
 * Lists a directory with the kind of each entry, reads a file under a byte cap and makes a
 * directory. Callers have to look at the error text: a listing that broke off midway holds both
 * entries and an error, while a failed reading has its bytes cleared. The functions share no
 * state.
 */
#include "platform/files/directory_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kal::platform {
namespace {

// Reads errno, so it has to be called before anything else can change it.
std::string Why(const std::string& name) {
  return name + ": " + std::strerror(errno);
}

std::string KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::string PathIn(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == ".") return name;
  // Both "logs" and "logs/" with "A" give "logs/A".
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

DirectoryListing ListDirectory(const std::string& directory) {
  DirectoryListing listing;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) {
    listing.error = Why(directory);
    return listing;
  }
  // readdir returns null at the end and on failure alike; only an errno zeroed beforehand tells
  // them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    const std::string path = PathIn(directory, name);
    std::string kind;
    if (::stat(path.c_str(), &info) != 0) {
      // When stat fails but lstat succeeds, the name is there and what it links to cannot be
      // reached.
      kind = ::lstat(path.c_str(), &info) == 0 ? "a dangling symbolic link" : "unreadable";
    } else {
      kind = KindOfMode(info.st_mode);
    }
    listing.entries.push_back({name, kind});
    // A failed stat above leaves errno set, which the loop's end would take for a readdir failure.
    errno = 0;
  }
  if (errno != 0) listing.error = Why(directory);
  ::closedir(dir);
  // readdir promises no order, so sorting gives the same listing each time.
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return listing;
}

FileReading ReadFileUpTo(const std::string& path, uint64_t maxBytes) {
  FileReading reading;
  int fd;
  do {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once; the fstat check then
    // refuses it.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    reading.error = Why(path);
    return reading;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    reading.error = Why(path);
  } else if (!S_ISREG(info.st_mode)) {
    reading.error = path + " is " + KindOfMode(info.st_mode);
  } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    reading.size = static_cast<uint64_t>(info.st_size);
    reading.error = path + ": " + std::to_string(reading.size) + " bytes, more than the " +
                    std::to_string(maxBytes) + " a log may have";
  } else {
    // This stays the size at opening, even if the file changes within the limit during the read.
    reading.size = static_cast<uint64_t>(info.st_size);
    reading.bytes.reserve(reading.size);
    char buffer[65536];
    for (;;) {
      // Asks for up to one byte past the limit to notice growth. With maxBytes 100 and 100 bytes
      // read, want is 1: end of file accepts the reading, while one more byte makes 101 and
      // refuses it.
      const std::size_t want = static_cast<std::size_t>(
          std::min<uint64_t>(sizeof buffer, maxBytes + 1 - reading.bytes.size()));
      ssize_t n = ::read(fd, buffer, want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reading.error = Why(path);
        break;
      }
      if (n == 0) break;
      reading.bytes.append(buffer, static_cast<std::size_t>(n));
      if (reading.bytes.size() > maxBytes) {
        reading.error = path + ": grew beyond the " + std::to_string(maxBytes) +
                        " bytes a log may have while it was read";
        break;
      }
    }
  }
  ::close(fd);
  if (!reading.error.empty()) reading.bytes.clear();
  return reading;
}

std::optional<std::string> MakeDirectory(const std::string& directory) {
  // Trying mkdir first leaves no gap between a check and the making. EEXIST also comes back for a
  // plain file, so the stat below decides; it accepts a link to a directory.
  if (::mkdir(directory.c_str(), 0775) == 0) return std::nullopt;
  if (errno != EEXIST) return Why(directory);
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return Why(directory);
  if (!S_ISDIR(info.st_mode)) return directory + " is no directory";
  return std::nullopt;
}

}  // namespace kal::platform
