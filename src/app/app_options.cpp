#include "app/app_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/data_paths.h"
#include "app/session_recording.h"
#include "platform/store/number_text.h"

namespace {

// What CLI11 says after a bad option, said after ours too.
constexpr const char* kSeeHelp = "Run with --help for more information.\n";

// A number of the command line: plain decimal text, finite, from lo to hi.
std::optional<double> NumberIn(const std::string& text, double lo, double hi) {
  const auto v = ParseFloat(text);
  if (!v || !std::isfinite(*v) || *v < lo || *v > hi || text.empty() ||
      std::isspace(static_cast<unsigned char>(text.front())) ||
      std::isspace(static_cast<unsigned char>(text.back()))) {
    return std::nullopt;
  }
  // The text's own value, not its float rounding: 0.1 stays 0.1.
  return ParseDouble(text).value_or(static_cast<double>(*v));
}

// Decimal digits only, at most 2^64 - 1.
std::optional<uint64_t> Seed(std::string_view text) {
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || text.front() == '+' || ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return v;
}

// "WxH", digits only.
std::optional<std::pair<int, int>> Size(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto part = [](std::string_view p) -> std::optional<int> {
    int v = 0;
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
    if (p.empty() || p.front() == '-' || ec != std::errc() || end != p.data() + p.size())
      return std::nullopt;
    return v;
  };
  const auto w = part(text.substr(0, x)), h = part(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

// "L,T,R,B": four whole numbers from 0 to 8192.
std::optional<std::array<int, 4>> Insets(std::string_view text) {
  std::array<int, 4> out{};
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t comma = i + 1 < out.size() ? text.find(',') : text.size();
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view part = text.substr(0, comma);
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out[i]);
    if (part.empty() || part.front() == '-' || part.front() == '+' || ec != std::errc() ||
        end != part.data() + part.size() || out[i] > 8192) {
      return std::nullopt;
    }
    text.remove_prefix(comma == text.size() ? comma : comma + 1);
  }
  return out;
}

// The options a recording's header may set for its replay.
constexpr std::array kReplayOptions = {"--scene",       "--load",           "--seed",
                                       "--random-seed", "--platform",       "--ads",
                                       "--size",        "--ads-fail-loads", "--safe-area"};

std::optional<int> Parse(const std::vector<std::string>& args, AppOptions& o,
                         std::vector<std::string>* replayArgs);

// --replay FILE: the file's "# options:" line joins the command line, and the file is the script.
std::optional<int> AddReplayOptions(const std::string& file, const std::vector<std::string>& args,
                                    AppOptions& o) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << "--replay: cannot read " << file << "\n";
    return 1;
  }
  const auto options = SessionRecording::OptionsOf(text.str());
  if (!options) {
    std::cerr << "--replay: " << file << " has no '# options:' line (is it a recording?)\n";
    return 2;
  }
  for (const std::string& w : *options) {
    if (w.rfind("--", 0) != 0) continue;
    if (std::find(kReplayOptions.begin(), kReplayOptions.end(), w) == kReplayOptions.end()) {
      std::cerr << "--replay: " << file << ": '" << w << "' is not an option a recording sets\n";
      return 2;
    }
    for (const std::string& a : args) {
      if (a == w || a.rfind(w + "=", 0) == 0) {
        std::cerr << "--replay: " << file << " sets " << w
                  << " for the replay; leave it off the command line\n"
                  << kSeeHelp;
        return 2;
      }
    }
  }
  std::vector<std::string> all;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--replay") {
      ++i;  // and its file
    } else if (args[i].rfind("--replay=", 0) != 0) {
      all.push_back(args[i]);
    }
  }
  all.insert(all.end(), options->begin(), options->end());
  all.insert(all.end(), {"--script", file});
  o = AppOptions{};
  if (auto status = Parse(all, o, nullptr)) return status;
  o.replaying = true;
  // Another version may play the same inputs differently: the replay runs, but not silently.
  const std::string version = SessionRecording::VersionOf(text.str());
  if (version != BLOCKYARD_VERSION) {
    std::cerr << "--replay: warning: " << file << " was recorded by "
              << (version.empty() ? "an unknown version" : "version " + version)
              << " of Blockyard and this is version " BLOCKYARD_VERSION
              << ": it may not replay as it was played\n";
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& o) {
  std::vector<std::string> args(argv, argv + argc);
  std::vector<std::string> replay;
  if (auto status = Parse(args, o, &replay)) return status;
  if (replay.empty()) return std::nullopt;
  return AddReplayOptions(replay.front(), args, o);
}

namespace {

std::optional<int> Parse(const std::vector<std::string>& args, AppOptions& o,
                         std::vector<std::string>* replayArgs) {
  CLI::App cli{"Blockyard: a 2D block-building game", "blockyard"};
  cli.set_version_flag("--version", "blockyard " BLOCKYARD_VERSION, "Print the version and exit");
  cli.footer(
      "Settings store tool:\n"
      "  blockyard store [--store FILE] list | get KEY | set KEY int|float|text VALUE |\n"
      "                                 delete KEY | clear | export FILE | import FILE\n"
      "The saved game and the settings live in " +
      DefaultStorePath() +
      "\n($XDG_DATA_HOME/blockyard, else ~/.local/share/blockyard; --store FILE uses another).");
  std::string platform = "desktop";
  std::string size, seed, randomSeed, seconds, frameDt;
  cli.add_flag("--headless", o.headless, "No window and no sound; frames advance by --frame-dt");
  cli.add_option("--scene", o.scene, "Scene to start: Menu or Level")
      ->check(CLI::IsMember({"Menu", "Level"}));
  cli.add_flag("--load", o.load, "With --scene Level: start the saved game");
  cli.add_option("--store", o.storePath, "Settings store file (default in the data folder)");
  auto* seedOpt = cli.add_option("--seed", seed, "Seed for the random numbers and the world");
  auto* scriptOpt = cli.add_option("--script", o.scriptPath, "Script of input commands")
                        ->check(CLI::ExistingFile);
  auto* randomSeedOpt = cli.add_option(
      "--random-seed", randomSeed,
      "Seed for the random numbers alone: new worlds are drawn from them as without --seed");
  randomSeedOpt->excludes(seedOpt);
  cli.add_option("--record", o.recordPath, "Write the session as a script (a recording) there");
  std::string replay;
  auto* replayOpt =
      cli.add_option("--replay", replay,
                     "Replay a recording: its script with the options its header names")
          ->check(CLI::ExistingFile);
  replayOpt->excludes(scriptOpt);
  cli.add_flag("--allow-replay-output", o.allowReplayOutput,
               "With --replay: let the recording's dump and screenshot lines write their files "
               "(a replay plays inputs only without it)");
  auto* secondsOpt =
      cli.add_option("--seconds", seconds, "Stop after this many seconds of frame time");
  cli.add_option("--dump-state", o.dumpPath, "Write the game state as JSON at the end");
  cli.add_option("--screenshot", o.screenshotPath, "Write a PNG of the last frame at the end");
  auto* frameDtOpt =
      cli.add_option("--frame-dt", frameDt, "Seconds of real time per headless frame");
  cli.add_option("--platform", platform, "desktop, android, ios or editor")
      ->check(CLI::IsMember({"desktop", "android", "ios", "editor"}));
  cli.add_option("--ads", o.ads, "Ads SDK: none or simulated")
      ->check(CLI::IsMember({"none", "simulated"}));
  cli.add_option("--ads-fail-loads", o.adsFailLoads,
                 "With --ads simulated: each ad unit's first N loads fail")
      ->check(CLI::Range(0, 1000000));
  cli.add_option("--size", size, "Screen size WxH in pixels, e.g. 1280x720");
  std::string safeArea;
  auto* safeAreaOpt = cli.add_option("--safe-area", safeArea,
                                     "The screen's insets L,T,R,B in pixels (a notch, rounded "
                                     "corners), which the UI keeps clear of");
  cli.add_option("--content", o.contentDir,
                 "Content folder (default: share/blockyard/content beside the program's bin/)");
  try {
    // CLI11 takes the arguments last first, without the program's name.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    if (!reversed.empty()) reversed.pop_back();
    cli.parse(reversed);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (!replay.empty() && replayArgs) replayArgs->push_back(replay);
  auto bad = [](const std::string& option, const std::string& value, const char* what) {
    std::cerr << option << ": '" << value << "' is not " << what << "\n" << kSeeHelp;
    return 2;
  };
  if (*seedOpt) {
    o.seed = Seed(seed);
    if (!o.seed) return bad("--seed", seed, "a whole number from 0 to 18446744073709551615");
  }
  if (*randomSeedOpt) {
    o.randomSeed = Seed(randomSeed);
    if (!o.randomSeed)
      return bad("--random-seed", randomSeed, "a whole number from 0 to 18446744073709551615");
  }
  if (*secondsOpt) {
    o.seconds = NumberIn(seconds, 0, 1e6);
    if (!o.seconds) return bad("--seconds", seconds, "a number of seconds from 0 to 1000000");
  }
  if (*frameDtOpt) {
    const auto dt = NumberIn(frameDt, 1e-4, 1.0);
    if (!dt) return bad("--frame-dt", frameDt, "a number of seconds from 0.0001 to 1");
    o.frameDt = *dt;
  }
  o.platform = *PlatformFromName(platform);
  if (!size.empty() || cli.count("--size") > 0) {
    const auto wh = Size(size);
    if (!wh || wh->first < 64 || wh->second < 64 || wh->first > 8192 || wh->second > 8192) {
      return bad("--size", size, "WxH with each from 64 to 8192");
    }
    o.width = wh->first;
    o.height = wh->second;
  }
  if (*safeAreaOpt) {
    const auto insets = Insets(safeArea);
    if (!insets) return bad("--safe-area", safeArea, "L,T,R,B with each from 0 to 8192");
    o.safeArea = *insets;
  }
  // An empty path would quietly mean the default (or nothing): say so instead.
  for (const auto& [option, value] :
       {std::pair{"--store", &o.storePath}, std::pair{"--dump-state", &o.dumpPath},
        std::pair{"--screenshot", &o.screenshotPath}, std::pair{"--content", &o.contentDir},
        std::pair{"--record", &o.recordPath}}) {
    if (cli.count(option) > 0 && value->empty()) return bad(option, "", "a file name");
  }
  if (o.load && o.scene != "Level") {
    std::cerr << "--load: only with --scene Level\n" << kSeeHelp;
    return 2;
  }
  return std::nullopt;
}

}  // namespace
