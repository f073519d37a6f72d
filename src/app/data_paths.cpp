#include "app/data_paths.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "platform/ui/ui.h"

std::string DataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return (std::filesystem::path(xdg) / "blockyard").string();
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return (std::filesystem::path(home) / ".local" / "share" / "blockyard").string();
  }
  return "blockyard-data";
}

std::string DefaultStorePath() {
  return (std::filesystem::path(DataFolder()) / "settings.db").string();
}

namespace {

// DataFolder()/<strftime of the local time by `format`>, the folder made if missing.
std::string TimestampedPath(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, format, &local);
  std::filesystem::path dir(DataFolder());
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return (dir / name).string();
}

}  // namespace

std::string TimestampedScreenshotPath() {
  return TimestampedPath("screenshot-%Y%m%d-%H%M%S.png");
}

std::string TimestampedRecordingPath() {
  return TimestampedPath("recording-%Y%m%d-%H%M%S.txt");
}

std::string ShownPath(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return path;
  const std::string_view h(home);
  const bool inside = path.size() > h.size() && path.compare(0, h.size(), h) == 0 &&
                      (path[h.size()] == '/' || h.back() == '/');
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
  if (!contentOverride.empty()) files.contentDir = contentOverride;
  return files;
}
