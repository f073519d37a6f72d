#include "platform/store/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// What the holder writes into the lock file, so that the one refused can say who holds it.
std::string HolderText(StoreLock::Holder holder) {
  return std::string(holder == StoreLock::Holder::Game ? "game" : "store tool") + " " +
         std::to_string(::getpid()) + "\n";
}

// "a game (process 1234)" from the lock file's text; "another program" when it says nothing.
std::string DescribeHolder(int fd) {
  char text[64] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  std::string s(text, n > 0 ? static_cast<size_t>(n) : 0);
  const size_t space = s.find(' ');
  const size_t end = s.find('\n');
  if (space == std::string::npos || end == std::string::npos || end < space) {
    return "another program";
  }
  const std::string who = s.substr(0, space), pid = s.substr(space + 1, end - space - 1);
  if (who != "game" && who != "store tool") return "another program";
  return (who == "game" ? "a Blockyard game" : "the store tool") + std::string(" (process ") + pid +
         ")";
}

}  // namespace

std::string StoreLock::PathFor(const std::string& storePath) {
  return storePath + ".lock";
}

std::unique_ptr<StoreLock> StoreLock::Take(const std::string& storePath, Holder holder,
                                           std::chrono::milliseconds wait, std::string* error,
                                           bool* held) {
  *held = false;
  const std::string path = PathFor(storePath);
  const auto until = std::chrono::steady_clock::now() + wait;
  while (true) {
    bool writable = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EROFS) {
      // A disk mounted read-only lets no game write the store: there is nothing to hold, unless
      // a lock file was left there to lock.
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0 && errno == ENOENT) return std::unique_ptr<StoreLock>(new StoreLock(-1, ""));
      writable = false;
    } else if (fd < 0 && errno == EACCES) {
      // A lock file the player may not write still locks.
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      writable = false;
    }
    if (fd < 0) {
      *error = "its lock file \"" + path + "\" cannot be opened (" + std::strerror(errno) + ")";
      return nullptr;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
        *held = errno == EWOULDBLOCK;
        *error = *held ? "it is open in " + DescribeHolder(fd)
                       : "its lock file \"" + path + "\" cannot be locked (" +
                             std::strerror(errno) + ")";
        ::close(fd);
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The holder before may have removed the file while this one waited on it: the lock counts
    // only on the file that is at the path now.
    struct stat locked {
    }, atPath{};
    if (::fstat(fd, &locked) != 0 || ::stat(path.c_str(), &atPath) != 0 ||
        locked.st_dev != atPath.st_dev || locked.st_ino != atPath.st_ino) {
      ::close(fd);
      continue;
    }
    if (writable) {
      const std::string text = HolderText(holder);
      if (::ftruncate(fd, 0) == 0) {
        // Who holds it, for another game's message: a failed write only leaves that out.
        const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
        static_cast<void>(written);
      }
    }
    return std::unique_ptr<StoreLock>(new StoreLock(fd, path));
  }
}

StoreLock::~StoreLock() {
  if (fd_ < 0) return;  // a store on a read-only disk: nothing was held
  // Removed while still held, so no one can take a file that is about to go.
  ::unlink(path_.c_str());
  ::close(fd_);
}
