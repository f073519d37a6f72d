#include "app/data_paths.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/ui.h"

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

std::string TimestampedScreenshotPath() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S.png", &local);
  std::filesystem::path dir(DataFolder());
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return (dir / name).string();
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
