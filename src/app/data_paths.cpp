/*
 * Builds the paths of the player's files and of the program's own as plain strings. DataFolder
 * gathers the environment and the password entry, and DataFolderFrom decides from those arguments
 * alone; the store path and the timestamped names build on that result. An empty string means
 * there is no such folder, and callers have to test for it. Nothing is cached, so a later call
 * sees a changed environment or disk.
 */
#include "app/data_paths.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

std::string DataFolderFrom(const char* xdgDataHome, const char* home, const std::string& userHome) {
  namespace fs = std::filesystem;
  // An empty value is not absolute either, so it falls through to the home folder as an unset one
  // does.
  if (xdgDataHome && fs::path(xdgDataHome).is_absolute()) {
    return (fs::path(xdgDataHome) / "blockyard").string();
  }
  const std::string base = home && *home ? std::string(home) : userHome;
  if (base.empty()) return {};
  return (fs::path(base) / ".local" / "share" / "blockyard").string();
}

std::string DataFolder() {
  std::string userHome;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // getpwuid_r with a buffer of its own: nothing else in the game shares the result.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry also returns 0, with found left null, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
      // pw_dir points into buffer, so the text is copied out before the buffer goes.
      userHome = found->pw_dir;
    }
  }
  return DataFolderFrom(std::getenv("XDG_DATA_HOME"), home, userHome);
}

std::string DefaultStorePath() {
  const std::string folder = DataFolder();
  // Joining onto an empty folder would give a bare "settings.db" in the working directory.
  return folder.empty() ? std::string() : (std::filesystem::path(folder) / "settings.db").string();
}

std::string FreePath(const std::string& dir, const std::string& stem, const std::string& ext,
                     const std::function<bool(const std::string& base)>& taken) {
  const std::filesystem::path folder(dir);
  std::string base = (folder / stem).string();
  for (int n = 2; taken(base); ++n) base = (folder / (stem + "-" + std::to_string(n))).string();
  return base + ext;
}

namespace {

// DataFolder()/<strftime of the local time by `format`><ext>, made unique, the folder made if
// missing. `alsoTaken` names another file whose presence takes the name.
std::string TimestampedPath(const char* format, const std::string& ext,
                            const std::string& alsoTaken) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, format, &local);
  const std::string dir = DataFolder();
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  return FreePath(dir, name, ext, [&](const std::string& base) {
    std::error_code e;
    // symlink_status does not follow links, so a dangling link takes the name too.
    return std::filesystem::symlink_status(base + ext, e).type() !=
               std::filesystem::file_type::not_found ||
           (!alsoTaken.empty() && std::filesystem::symlink_status(base + alsoTaken, e).type() !=
                                      std::filesystem::file_type::not_found);
  });
}

}  // namespace

std::string TimestampedScreenshotPath() {
  return TimestampedPath("screenshot-%Y%m%d-%H%M%S", ".png", "");
}

std::string TimestampedRecordingPath() {
  return TimestampedPath("recording-%Y%m%d-%H%M%S", ".txt", "-store.db");
}

std::string ShownPath(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return path;
  const std::string_view h(home);
  // The character after the prefix must end a folder name: with HOME=/home/al, /home/alice/x is
  // left whole.
  const bool inside = path.size() > h.size() && path.compare(0, h.size(), h) == 0 &&
                      (path[h.size()] == '/' || h.back() == '/');
  // One slash is kept after "~": with HOME=/home/al/ the cut is at 8, not 9, and /home/al/x
  // becomes ~/x.
  return inside ? "~" + path.substr(h.size() - (h.back() == '/' ? 1 : 0)) : path;
}

std::string ExecutableFolder() {
  char* base = SDL_GetBasePath();  // from /proc/self/exe on Linux, with a trailing '/'
  if (!base) return {};
  std::string dir(base);
  SDL_free(base);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

GameFiles FindGameFiles(const std::string& exeDir, const std::string& contentOverride) {
  namespace fs = std::filesystem;
  GameFiles files;
  files.fontPath = Ui::kDefaultFontPath;
  if (exeDir.empty()) {
    files.searched = "(the program's folder is unknown)";
  } else {
    // The ".." is folded as text, without asking the disk: /opt/game/bin gives
    // /opt/game/share/blockyard.
    const fs::path share = (fs::path(exeDir) / ".." / "share" / "blockyard").lexically_normal();
    const fs::path content = share / "content";
    files.searched = content.string();
    std::error_code ec;
    if (contentOverride.empty() && fs::is_regular_file(content / "catalogue.json", ec)) {
      files.contentDir = content.string();
    }
    // A dangling link (the font package is missing) falls back to the system path, which then
    // names the missing file in the renderer's message.
    const fs::path font = share / "fonts" / "DejaVuSans-Bold.ttf";
    if (fs::is_regular_file(font, ec)) files.fontPath = font.string();
  }
  // The override is taken unchecked, even when the program's folder is unknown; searched still
  // names the usual place.
  if (!contentOverride.empty()) files.contentDir = contentOverride;
  return files;
}
