#include "platform/store/file_write.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Between a temporary file's target name and its process's id.
constexpr const char* kTempMark = ".blockyard-tmp-";

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// Writes all the bytes to the open descriptor; false on any short or failed write.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Flushes a file's data to the disk.
bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::function<bool(const std::string& temp)>& write,
                 std::string* error) {
  std::string scratch;
  std::string& err = error ? *error : scratch;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    err = "cannot write " + Quoted(path) + ": it is " +
          (fs::is_directory(status) ? "a folder" : "not a regular file");
    return false;
  }
  const fs::path target(path);
  // A hidden name beside the target (built up in steps: g++ 12 warns on the one-line form).
  std::string tempName = ".";
  tempName += target.filename().string();
  tempName += kTempMark;
  tempName += std::to_string(::getpid());
  const std::string temp = (target.parent_path() / tempName).string();
  errno = 0;
  const bool written = write(temp) && SyncFile(temp);
  const int saved = errno;
  if (!written) {
    fs::remove(temp, ec);
    err = "cannot write " + Quoted(path) +
          (saved ? std::string(" (") + std::strerror(saved) + ")" : "");
    return false;
  }
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    err = "cannot write " + Quoted(path) + " (" + ec.message() + ")";
    return false;
  }
  return true;
}

std::optional<std::string> ReadFileAtMost(const std::string& path, size_t limit, bool* tooLarge) {
  *tooLarge = false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text;
  char chunk[65536];
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(file.gcount()));
    if (text.size() > limit) {
      *tooLarge = true;
      return std::nullopt;
    }
  }
  if (file.bad()) return std::nullopt;
  return text;
}

bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string* error) {
  return ReplaceFile(
      path,
      [bytes](const std::string& temp) {
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const bool ok = WriteAll(fd, bytes);
        return ::close(fd) == 0 && ok;
      },
      error);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

namespace {

// The spellings of a path: as given with its folder resolved (links, ".."), and the file it leads
// to when it is a link (SQLite keeps a store's journals beside that one). None when it cannot be
// made absolute.
std::vector<fs::path> Spellings(const std::string& store) {
  std::error_code ec;
  std::vector<fs::path> out;
  const fs::path given = fs::absolute(store, ec);
  if (ec) return out;
  const fs::path folder = fs::weakly_canonical(given.parent_path(), ec);
  out.push_back((ec ? given.parent_path() : folder) / given.filename());
  const fs::path resolved = fs::canonical(given, ec);
  if (!ec && resolved != out.front()) out.push_back(resolved);
  return out;
}

// What a file named `name` beside a store named `base` is to it; empty when nothing.
std::string CompanionKind(const std::string& name, const std::string& base) {
  if (name == base) return "the store itself";
  if (name == base + "-wal") return "the store's write-ahead log";
  if (name == base + "-shm") return "the store's shared-memory file";
  if (name == base + "-journal") return "the store's journal";
  if (name == base + ".lock") return "the store's lock file";
  if (name.starts_with(base + ".damaged-")) return "a kept copy of a damaged store or save";
  return {};
}

}  // namespace

std::string StoreFileAt(const std::string& path, const std::string& store) {
  if (store.empty() || path.empty()) return {};
  std::error_code ec;
  const std::vector<fs::path> targets = Spellings(path);
  if (targets.empty()) return {};
  const fs::path given = fs::absolute(path, ec);
  for (const fs::path& s : Spellings(store)) {
    const std::string base = s.filename().string();
    for (const fs::path& t : targets) {
      std::error_code same;
      const bool sameFolder = fs::equivalent(t.parent_path(), s.parent_path(), same) && !same;
      if (!sameFolder) continue;
      if (std::string kind = CompanionKind(t.filename().string(), base); !kind.empty()) {
        return kind;
      }
    }
    // A hard link to one of them has a name of its own.
    if (!fs::exists(given, ec)) continue;
    std::error_code listed;
    for (fs::directory_iterator it(s.parent_path(), listed), end; !listed && it != end;
         it.increment(listed)) {
      const fs::directory_entry& entry = *it;
      const std::string name = entry.path().filename().string();
      std::string kind = CompanionKind(name, base);
      if (!kind.empty() && SameFile(path, entry.path().string())) return kind;
    }
  }
  return {};
}

void RemoveStaleTemporaries(const std::string& folder) {
  std::error_code ec;
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    const size_t mark = name.rfind(kTempMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) continue;
    const std::string digits = name.substr(mark + std::strlen(kTempMark));
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::error_code kind;
    if (!fs::is_regular_file(fs::symlink_status(entry.path(), kind)) || kind) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Only a process that no longer exists has left its file for good.
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code removed;
    fs::remove(entry.path(), removed);
  }
}
