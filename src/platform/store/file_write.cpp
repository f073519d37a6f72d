#include "platform/store/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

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
  tempName += ".tmp-";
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
