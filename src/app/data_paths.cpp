#include "app/data_paths.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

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
