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
  // The screen's size: a headless run's, and the window's with --size (sizeGiven); without it the
  // first window takes a share of the display (the engine starts at this size and follows it).
  int width = 1280;
  int height = 720;
  // --safe-area: the screen's insets in pixels, left, top, right, bottom (a phone's notch and
  // rounded corners, for trying a layout out on this machine).
  std::array<int, 4> safeArea{};
  bool sizeGiven = false;
  std::optional<bool> fullscreen;  // --fullscreen, --window: for this run; else the default
  std::string contentDir;
};

// Parses argv (without the "store" tool). Returns the exit status to stop with (0 after --help or
// --version, 2 for a usage error, whose message starts "blockyard: "), or nullopt to run; help
// and version go to stdout, messages to stderr.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& options);

// The --help text; `storePath` is where the saved game lives, as the player is shown it.
std::string HelpText(const std::string& storePath);
// The --version text: the version, the copyright line and the licence.
std::string VersionText();
