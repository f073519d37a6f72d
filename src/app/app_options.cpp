/*
 * Turns the command line into AppOptions and supplies the help and version texts. An empty result
 * means the program goes on; a number is the exit status to end with. ParseAppOptions parses the
 * arguments once. If they name a recording, AddReplayOptions joins the recording's options to them
 * and parses the combined line into a fresh AppOptions. Parse leaves the option syntax to CLI11
 * but reads most numbers as text and checks them with the small parsers at the top, so that a
 * refusal names the option and its value.
 */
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

// What a GNU program says after a usage error.
constexpr const char* kSeeHelp = "Try 'blockyard --help' for more information.\n";

// A number of the command line: plain decimal text, finite, from lo to hi.
std::optional<double> NumberIn(const std::string& text, double lo, double hi) {
  // The order of the tests matters: front and back may be called only once the text is known not
  // to be empty. The cast to unsigned char is needed because isspace is undefined for negative
  // char values.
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
  // Two results must hold: ec is clear, and end has reached the end of the text. "12x" stops at
  // the x, and 18446744073709551616 sets ec as out of range, so both are refused.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || text.front() == '+' || ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return v;
}

// "WxH", digits only.
std::optional<std::pair<int, int>> Size(std::string_view text) {
  // Splits at the first x: "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" as the
  // height, which is refused. Only the form is checked here; the caller checks the range.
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
    // The first three passes need a comma, and the last takes all that is left. With "1,2,3,4,5"
    // the last part is "4,5", which is not read to its end and so is refused.
    const size_t comma = i + 1 < out.size() ? text.find(',') : text.size();
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view part = text.substr(0, comma);
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out[i]);
    if (part.empty() || part.front() == '-' || part.front() == '+' || ec != std::errc() ||
        end != part.data() + part.size() || out[i] > 8192) {
      return std::nullopt;
    }
    // In the last pass comma equals the text's length, and skipping one more character would go
    // past the end, which remove_prefix does not allow.
    text.remove_prefix(comma == text.size() ? comma : comma + 1);
  }
  return out;
}

// The options a recording's header may set for its replay.
constexpr std::array kReplayOptions = {"--scene",       "--load",           "--seed",
                                       "--random-seed", "--platform",       "--ads",
                                       "--size",        "--ads-fail-loads", "--safe-area"};

// Declared ahead because AddReplayOptions calls it. A non-null replayArgs receives the file given
// to --replay; null means the caller does not want it.
std::optional<int> Parse(const std::vector<std::string>& args, AppOptions& o,
                         std::vector<std::string>* replayArgs);

// --replay FILE: the file's "# options:" line joins the command line, and the file is the script.
std::optional<int> AddReplayOptions(const std::string& file, const std::vector<std::string>& args,
                                    AppOptions& o) {
  // Binary mode keeps the bytes as they are in the file.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Tested after the read, so a file that could not be opened ends up here too.
  if (!in) {
    std::cerr << "blockyard: --replay: cannot read " << file << "\n";
    return 1;
  }
  const auto options = SessionRecording::OptionsOf(text.str());
  if (!options) {
    std::cerr << "blockyard: --replay: " << file
              << " has no '# options:' line (is it a recording?)\n";
    return 2;
  }
  for (const std::string& w : *options) {
    // Words without the two dashes, such as the 640x480 after --size, are passed over here and
    // judged by Parse later.
    if (w.rfind("--", 0) != 0) continue;
    // The whole word is compared, so an option joined to its value, as in "--size=640x480", is
    // refused in a recording. Options outside the list, such as --store or --dump-state, cannot
    // come from a recording either.
    if (std::find(kReplayOptions.begin(), kReplayOptions.end(), w) == kReplayOptions.end()) {
      std::cerr << "blockyard: --replay: " << file << ": '" << w
                << "' is not an option a recording sets\n";
      return 2;
    }
    for (const std::string& a : args) {
      // Catches both spellings, "--seed 5" and "--seed=5". The added "=" keeps a longer name that
      // merely begins the same from matching. A clash is refused rather than letting one side win.
      if (a == w || a.rfind(w + "=", 0) == 0) {
        std::cerr << "blockyard: --replay: " << file << " sets " << w
                  << " for the replay; leave it off the command line\n"
                  << kSeeHelp;
        return 2;
      }
    }
  }
  // Rebuilds the command line without --replay. For example, "blockyard --replay a.txt --headless"
  // with a header of "--seed 5" becomes "blockyard --headless --seed 5 --script a.txt". The
  // program's name stays first, because Parse expects and drops it.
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
  // The first parse has already written into o, so it is reset and the joined line is read from
  // the defaults.
  o = AppOptions{};
  if (auto status = Parse(all, o, nullptr)) return status;
  // Set only now, since the reset above would have cleared it and a failed parse must not mark a
  // replay.
  o.replaying = true;
  // Another version may play the same inputs differently: the replay runs, but not silently.
  const std::string version = SessionRecording::VersionOf(text.str());
  // A mismatch only warns. The function still reports success, so the run goes on.
  if (version != BLOCKYARD_VERSION) {
    std::cerr << "blockyard: --replay: warning: " << file << " was recorded by "
              << (version.empty() ? "an unknown version" : "version " + version)
              << " of Blockyard and this is version " BLOCKYARD_VERSION
              << ": it may not replay as it was played\n";
  }
  return std::nullopt;
}

}  // namespace

// The first parse also checks the user's own arguments in full, so a mistake there is reported
// before the recording is opened.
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
  // --help and --version are answered before anything else is read: the text is ours (GNU's
  // layout, which help2man turns into the manual page), not CLI11's.
  for (size_t i = 1; i < args.size(); ++i) {
    // A help flag wins wherever it stands: "--size bad --help" prints the help and exits with 0,
    // because the size is never looked at.
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << HelpText(ShownPath(DefaultStorePath()));
      return 0;
    }
  }
  // The search skips the program's name. The test for empty args keeps the start from moving past
  // the end.
  if (std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), "--version") != args.end()) {
    // Two means the program's name and --version itself.
    if (args.size() != 2) {
      std::cerr << "blockyard: --version takes no other arguments\n" << kSeeHelp;
      return 2;
    }
    std::cout << VersionText();
    return 0;
  }
  CLI::App cli{"Blockyard: a 2D block-building game", "blockyard"};
  // Removes CLI11's built-in help flag, since help has been answered above.
  cli.set_help_flag();
  std::string platform = "desktop";
  // Kept as text so that the strict parsers above decide what a number is and the message can
  // quote exactly what was typed.
  std::string size, seed, randomSeed, seconds, frameDt;
  cli.add_flag("--headless", o.headless);
  cli.add_option("--scene", o.scene)->check(CLI::IsMember({"Menu", "Level"}));
  cli.add_flag("--load", o.load);
  cli.add_option("--store", o.storePath);
  auto* seedOpt = cli.add_option("--seed", seed);
  auto* scriptOpt = cli.add_option("--script", o.scriptPath)->check(CLI::ExistingFile);
  auto* randomSeedOpt = cli.add_option("--random-seed", randomSeed);
  // Giving both makes CLI11 throw a ParseError, which is caught below and ends with status 2.
  randomSeedOpt->excludes(seedOpt);
  cli.add_option("--record", o.recordPath);
  std::string replay;
  auto* replayOpt = cli.add_option("--replay", replay)->check(CLI::ExistingFile);
  // A replay uses its recording as the script, so a second script would have no place.
  replayOpt->excludes(scriptOpt);
  cli.add_flag("--allow-replay-output", o.allowReplayOutput);
  auto* secondsOpt = cli.add_option("--seconds", seconds);
  cli.add_option("--dump-state", o.dumpPath);
  cli.add_option("--screenshot", o.screenshotPath);
  auto* frameDtOpt = cli.add_option("--frame-dt", frameDt);
  cli.add_option("--platform", platform)
      ->check(CLI::IsMember({"desktop", "android", "ios", "editor"}));
  cli.add_option("--ads", o.ads)->check(CLI::IsMember({"none", "simulated"}));
  cli.add_option("--ads-fail-loads", o.adsFailLoads)->check(CLI::Range(0, 1000000));
  cli.add_option("--size", size);
  cli.add_option("--content", o.contentDir);
  // Read into locals first, so that giving neither flag can be told from giving --window.
  bool fullscreen = false, window = false;
  auto* fullscreenOpt = cli.add_flag("--fullscreen", fullscreen);
  cli.add_flag("--window", window)->excludes(fullscreenOpt);
  std::string safeArea;
  auto* safeAreaOpt = cli.add_option("--safe-area", safeArea);
  try {
    // CLI11 takes the arguments last first, without the program's name.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // After the reversal the program's name is the last element, so pop_back removes it.
    if (!reversed.empty()) reversed.pop_back();
    cli.parse(reversed);
  } catch (const CLI::ParseError& e) {
    std::cerr << "blockyard: " << e.what() << "\n" << kSeeHelp;
    return 2;
  }
  // --fullscreen gives true and --window false. With neither, o.fullscreen keeps the value it had.
  if (fullscreen || window) o.fullscreen = fullscreen;
  if (!replay.empty() && replayArgs) replayArgs->push_back(replay);
  // Prints the refusal and returns 2, so each check below can report and leave in one statement.
  auto bad = [](const std::string& option, const std::string& value, const char* what) {
    std::cerr << "blockyard: " << option << ": '" << value << "' is not " << what << "\n"
              << kSeeHelp;
    return 2;
  };
  // The option tests true when it was given, whatever its value, so an empty seed is refused
  // instead of being ignored.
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
    // The lower limit is above zero because frame time would not advance with a step of 0, and a
    // --seconds limit would never be reached.
    const auto dt = NumberIn(frameDt, 1e-4, 1.0);
    if (!dt) return bad("--frame-dt", frameDt, "a number of seconds from 0.0001 to 1");
    o.frameDt = *dt;
  }
  // Reading the result without a test relies on the IsMember check above. A name added to that
  // list must be known to PlatformFromName as well.
  o.platform = *PlatformFromName(platform);
  // The count catches a --size given with an empty value, which the text alone could not tell from
  // no option.
  if (!size.empty() || cli.count("--size") > 0) {
    const auto wh = Size(size);
    // Both sides are checked before either is stored: 800x50 is refused because 50 is under 64,
    // and the width stays unchanged.
    if (!wh || wh->first < 64 || wh->second < 64 || wh->first > 8192 || wh->second > 8192) {
      return bad("--size", size, "WxH with each from 64 to 8192");
    }
    o.width = wh->first;
    o.height = wh->second;
    // Tells a size that was asked for from the defaults, even when the numbers are equal.
    o.sizeGiven = true;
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
    // Each pair points at the field CLI11 filled. --script and --replay are not listed, as their
    // ExistingFile check already covers them.
    if (cli.count(option) > 0 && value->empty()) return bad(option, "", "a file name");
  }
  // Checked after parsing, so the order of --load and --scene does not matter. --load without a
  // --scene is refused too, as the scene is then not "Level".
  if (o.load && o.scene != "Level") {
    std::cerr << "blockyard: --load: only with --scene Level\n" << kSeeHelp;
    return 2;
  }
  return std::nullopt;
}

}  // namespace

// The path comes in ready for display, and an empty one gives the memory-only wording. The option
// list is written by hand, so a change to an option or range in Parse must be made here too.
std::string HelpText(const std::string& storePath) {
  // Lines within 80 columns; the player's options first, the developer's under their heading.
  return "Usage: blockyard [OPTION]...\n"
         "  or:  blockyard store [--store FILE] COMMAND [ARGUMENT]...\n"
         "Play Blockyard, a 2D block-building game: a stick figure walks, jumps and climbs\n"
         "through a side-on world of square blocks, which taps break and place.\n"
         "\n"
         "Options:\n"
         "      --fullscreen           play in full screen\n"
         "      --window               play in a window (at first a share of the screen)\n"
         "      --size WxH             the window's size in pixels, each from 64 to 8192\n"
         "      --scene SCENE          start in SCENE: Menu (the default) or Level (a new\n"
         "                               game)\n"
         "      --load                 with --scene Level: go on with the saved game\n"
         "      --seed N               draw the world from the seed N, a whole number from\n"
         "                               0 to 18446744073709551615\n"
         "      --store FILE           keep the saved game and the settings in FILE\n"
         "      --content DIR          read the game's content from DIR\n"
         "  -h, --help                 show this help and exit\n"
         "      --version              show the version and exit\n"
         "\n"
         "Keys:\n"
         "  F10                        write a recording of the session so far into the\n"
         "                               data folder, to replay it (--replay)\n"
         "  F11, Alt+Enter             switch between full screen and a window (the next\n"
         "                               start remembers which)\n"
         "  F12                        write a screenshot into the data folder\n"
         "\n"
         "Developer options:\n"
         "      --headless             no window and no sound; frames step by --frame-dt\n"
         "      --seconds SECONDS      stop after SECONDS of frame time (0 to 1000000)\n"
         "      --frame-dt SECONDS     a headless frame's step (0.0001 to 1; 1/60 unless\n"
         "                               given)\n"
         "      --script FILE          play the input commands in FILE\n"
         "      --record FILE          write the session to FILE as a recording\n"
         "      --replay FILE          replay a recording, with the options it names\n"
         "      --allow-replay-output  let a replayed recording write its dumps and\n"
         "                               screenshots\n"
         "      --random-seed N        seed the random numbers alone: new worlds are drawn\n"
         "                               from them, as without --seed\n"
         "      --dump-state FILE      write the game's state as JSON to FILE at the end\n"
         "      --screenshot FILE      write a PNG of the last frame to FILE at the end\n"
         "      --platform PLATFORM    play as PLATFORM: desktop, android, ios or editor\n"
         "      --ads SDK              the ads SDK: none or simulated\n"
         "      --ads-fail-loads N     with --ads simulated: each ad unit's first N loads\n"
         "                               fail\n"
         "      --safe-area L,T,R,B    the screen's insets in pixels (a phone's notch):\n"
         "                               buttons and texts keep clear of them\n"
         "\n"
         "Settings store tool:\n"
         "  blockyard store [--store FILE] list | get KEY | delete KEY | clear\n"
         "  blockyard store [--store FILE] set KEY int|float|text VALUE\n"
         "  blockyard store [--store FILE] export FILE | import FILE\n"
         "\n"
         "Files:\n"
         "  The saved game and the settings live in\n"
         "    " +
         (storePath.empty() ? std::string("memory only (there is no home folder)") : storePath) +
         "\n"
         "  ($XDG_DATA_HOME/blockyard/ when XDG_DATA_HOME is an absolute path, else\n"
         "  ~/.local/share/blockyard/); screenshots and recordings go beside them.\n"
         "\n"
         "Exit status: 0 when the run went well, 1 when it could not, 2 for a usage error.\n";
}

// BLOCKYARD_VERSION must be a quoted string literal, because it is joined to its neighbours at
// compile time.
std::string VersionText() {
  return "blockyard " BLOCKYARD_VERSION
         "\n"
         "Copyright (C) 2026-2027 The Blockyard authors\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}
