#pragma once
// One writer per store: a game takes its store for as long as it runs, and the store tool takes it
// for the moment it writes. The lock is an flock on "<store>.lock" beside the store, not a lock on
// the store itself: SQLite's own locks on the store are POSIX record locks, which belong to the
// process and which closing any descriptor of the file drops, so ours could neither share that
// file safely nor be told apart from SQLite's. The kernel drops an flock when its process ends in
// any way, a crash or SIGKILL included, so a lock is never left taken. The holder removes the lock
// file as it lets go (a killed one leaves it, unlocked, for the next to take); a process that
// locked a file it then finds removed or replaced tries again on the new one.
#include <chrono>
#include <memory>
#include <string>
#include <utility>

class StoreLock {
 public:
  // Who holds a store: a game plays on it, the store tool writes it.
  enum class Holder { Game, Tool };

  // Takes the store's lock for this process, trying again for up to `wait`. On failure returns
  // nullptr with *error saying why, and *held tells whether it failed because another process
  // holds the lock (as opposed to a lock file that cannot be made).
  static std::unique_ptr<StoreLock> Take(const std::string& storePath, Holder holder,
                                         std::chrono::milliseconds wait, std::string* error,
                                         bool* held);
  // The lock file of a store: "<store>.lock".
  static std::string PathFor(const std::string& storePath);

  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  StoreLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};
