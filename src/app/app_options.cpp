#include "app/app_options.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "platform/number_text.h"

std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& o) {
  CLI::App cli{"Blockyard: a 2D block-building game", "blockyard"};
  cli.footer(
      "Settings store tool: blockyard store [--store FILE] list | get KEY | "
      "set KEY int|float|text VALUE | delete KEY | clear | export FILE | import FILE");
  std::string platform = "desktop";
  std::string size;
  uint64_t seed = 0;
  double seconds = 0;
  cli.add_flag("--headless", o.headless, "No window and no sound; frames advance by --frame-dt");
  cli.add_option("--scene", o.scene, "Scene to start: Menu or Level")
      ->check(CLI::IsMember({"Menu", "Level"}));
  cli.add_flag("--load", o.load, "With --scene Level: start the saved game");
  cli.add_option("--store", o.storePath, "Settings store file (default in the data folder)");
  auto* seedOpt = cli.add_option("--seed", seed, "Seed for the random numbers and the world");
  cli.add_option("--script", o.scriptPath, "Script of input commands")->check(CLI::ExistingFile);
  auto* secondsOpt =
      cli.add_option("--seconds", seconds, "Stop after this many seconds of frame time")
          ->check(CLI::NonNegativeNumber);
  cli.add_option("--dump-state", o.dumpPath, "Write the game state as JSON at the end");
  cli.add_option("--screenshot", o.screenshotPath, "Write a PNG of the last frame at the end");
  cli.add_option("--frame-dt", o.frameDt, "Seconds of real time per headless frame")
      ->check(CLI::Range(1e-4, 1.0));
  cli.add_option("--platform", platform, "desktop, android, ios or editor")
      ->check(CLI::IsMember({"desktop", "android", "ios", "editor"}));
  cli.add_option("--ads", o.ads, "Ads SDK: none or simulated")
      ->check(CLI::IsMember({"none", "simulated"}));
  cli.add_option("--size", size, "Screen size WxH in pixels, e.g. 1280x720");
  cli.add_option("--content", o.contentDir, "Content folder");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (*seedOpt) o.seed = seed;
  if (*secondsOpt) o.seconds = seconds;
  o.platform = *PlatformFromName(platform);
  if (!size.empty()) {
    const size_t x = size.find('x');
    auto w = x == std::string::npos ? std::nullopt : ParseInt(size.substr(0, x));
    auto h = x == std::string::npos ? std::nullopt : ParseInt(size.substr(x + 1));
    if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192) {
      std::cerr << "--size: '" << size << "' is not WxH with each from 64 to 8192\n";
      return 2;
    }
    o.width = *w;
    o.height = *h;
  }
  if (o.load && o.scene != "Level") {
    std::cerr << "--load: only with --scene Level\n";
    return 2;
  }
  return std::nullopt;
}
