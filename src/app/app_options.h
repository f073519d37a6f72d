#pragma once
// The program's command line.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/objects/platform_info.h"

struct AppOptions {
  bool headless = false;
  std::string scene = "Menu";
  bool load = false;
  std::string storePath;  // empty: the default in the data folder
  std::optional<uint64_t> seed;
  // Seeds the random numbers alone: each new game still draws its world from them, as without
  // --seed (how a recording of a run without --seed replays).
  std::optional<uint64_t> randomSeed;
  std::string recordPath;  // --record: the session is written there as a script
  std::string scriptPath;
  bool replaying = false;  // the script is a recording (--replay)
  // --allow-replay-output: a replayed recording's dump and screenshot lines may write their files.
  bool allowReplayOutput = false;
  std::optional<double> seconds;
  std::string dumpPath;
  std::string screenshotPath;
  double frameDt = 1.0 / 60.0;
  PlatformKind platform = PlatformKind::Desktop;
  std::string ads = "none";
  int adsFailLoads = 0;  // simulated ads: each unit's first N loads fail
  int width = 1280;
  int height = 720;
  // --safe-area: the screen's insets in pixels, left, top, right, bottom (a phone's notch and
  // rounded corners, for trying a layout out on this machine).
  std::array<int, 4> safeArea{};
  std::string contentDir;
};

// Parses argv (without the "store" tool). Returns the exit status to stop with (0 after --help),
// or nullopt to run; messages go to stderr.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& options);
