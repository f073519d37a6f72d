// Recorded sessions replayed: a session run with --record, replayed headless with --replay from a
// copy of the store it started from, ends in the same dump, the same pixels and the same store.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/session_recording.h"
#include "support/headless_run.h"

namespace {

namespace fs = std::filesystem;

class ReplayRun : public HeadlessRun {
 protected:
  std::string Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Frames of uneven steps, as a window gives them (5 ms to 50 ms, none alike twice in a row).
  std::string Frames(int n) {
    static constexpr const char* kSteps[] = {"0.0071", "0.0213", "0.016683291",         "0.033",
                                             "0.0049", "0.05",   "0.012345678901234567"};
    std::string out;
    for (int i = 0; i < n; ++i) out += std::string("frame ") + kSteps[next_++ % 7] + "\n";
    return out;
  }

  // The recording's step lines and the verbs of its other lines.
  struct Lines {
    std::vector<std::string> steps;
    std::set<std::string> verbs;
    std::vector<std::string> pointer;  // mouse and touch lines
  };
  Lines Read(const std::string& name) const {
    Lines l;
    std::istringstream in(Bytes(name));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string verb, rest;
      words >> verb >> rest;
      if (verb == "frame") {
        l.steps.push_back(rest);
      } else {
        l.verbs.insert(verb);
      }
      if (verb == "mouse" || verb == "touch") l.pointer.push_back(line);
    }
    return l;
  }

  // Replays rec.txt headless from a copy of its starting store; the dump, the screenshot and the
  // store at the end must match the session's (a.json, a.png, and the store `sessionStore`).
  void ExpectTheReplayMatches(const std::string& sessionStore) {
    fs::copy_file(Path("rec-store.db"), Path("copy.db"), fs::copy_options::overwrite_existing);
    const auto r = RunGame("--headless --replay " + Path("rec.txt") + " --store " +
                           Path("copy.db") + " --dump-state " + Path("b.json") + " --screenshot " +
                           Path("b.png") + " --record " + Path("again.txt"));
    ASSERT_EQ(r.status, 0) << r.output;
    // Recorded again, the replay gives the same lines: every line reads back to what it wrote.
    auto withoutStoreLine = [&](const std::string& name) {
      std::string text = Bytes(name);
      const size_t at = text.find("# store: ");
      return at == std::string::npos ? text : text.erase(at, text.find('\n', at) - at);
    };
    EXPECT_EQ(withoutStoreLine("rec.txt"), withoutStoreLine("again.txt"));
    EXPECT_EQ(Bytes("a.json"), Bytes("b.json"));
    EXPECT_EQ(Bytes("a.png"), Bytes("b.png"));
    EXPECT_GT(Bytes("a.png").size(), 1000u);
    ASSERT_EQ(RunGame("store --store " + sessionStore + " export " + Path("a-store.json")).status,
              0);
    ASSERT_EQ(
        RunGame("store --store " + Path("copy.db") + " export " + Path("b-store.json")).status, 0);
    EXPECT_EQ(Bytes("a-store.json"), Bytes("b-store.json"));
  }

  size_t next_ = 0;
};

// Walking, jumping, a stack dragged to the bar, placing, breaking, eating, the joystick dragged
// by the mouse, the gamepad, a resize and a banner, in frames of uneven steps.
TEST_F(ReplayRun, AScriptedSessionOfUnevenFramesReplaysToTheSameBytes) {
  Write("play.txt",
        "wait 1.2\npress MoreItemButton\n" + Frames(3) + "hold InvSlot8\n" + Frames(4) +
            "release InvSlot0\n" + Frames(2) + "hold InvSlot16\n" + Frames(3) +
            "release InvSlot1\n" + Frames(2) + "key down e\n" + Frames(1) + "key up e\n" +
            Frames(3) + "click -1.6 1.6\n" + Frames(5) + "click 1.6 0\n" + Frames(20) +
            "key down right\n" + Frames(25) + "key down space\n" + Frames(2) + "key up space\n" +
            Frames(20) + "key up right\n" + Frames(10) + "key down 2\nkey up 2\n" + Frames(3) +
            "press EatButton\n" + Frames(4) + "hold Joystick\n" + Frames(2) +
            "mouse move screen 60 570\n" + Frames(30) + "release Joystick\n" + Frames(3) +
            "gamepad 0.75 0\ngamepad jump\n" + Frames(30) + "gamepad 0 0\nresize 1024 768\n" +
            Frames(5) + "banner SEEN%20HERE%0Atoo\n" + Frames(10) + "app background\n" + Frames(2) +
            "app foreground\n" + Frames(5));
  const auto r = RunGame(Common() + " --scene Level --script " + Path("play.txt") + " --record " +
                         Path("rec.txt") + " --dump-state " + Path("a.json") + " --screenshot " +
                         Path("a.png"));
  ASSERT_EQ(r.status, 0) << r.output;

  // The session did what it was asked: without that, matching bytes would prove little.
  const auto d = ReadJson("a.json");
  const auto& g = d["game"];
  EXPECT_EQ(g["inventory"][0]["name"], "grass");
  EXPECT_EQ(g["inventory"][0]["size"], 29);  // one placed
  EXPECT_EQ(g["inventory"][1]["name"], "");  // the carrot eaten
  EXPECT_NE(g["player"]["x"], 0);
  std::set<std::string> clips;
  for (const auto& s : d["sounds"]) clips.insert(s["clip"].get<std::string>());
  for (const char* clip : {"place", "break", "eat"}) EXPECT_TRUE(clips.count(clip)) << clip;
  EXPECT_EQ(g["notifications"].back()["message"], "GAME SAVED");  // the app's background

  // Raw input only, pointers in screen pixels, and every frame's own step.
  const Lines rec = Read("rec.txt");
  for (const std::string& verb : rec.verbs) {
    EXPECT_TRUE((std::set<std::string>{"key", "mouse", "touch", "joystick", "gamepad", "app",
                                       "resize", "banner"}
                     .count(verb)))
        << verb;
  }
  for (const std::string& line : rec.pointer) {
    EXPECT_NE(line.find(" screen "), std::string::npos) << line;
  }
  // The script's steps in order, between the 1/60 s frames of its waits and presses.
  std::vector<std::string> scripted, uneven;
  std::istringstream script(Bytes("play.txt"));
  for (std::string line; std::getline(script, line);) {
    if (line.rfind("frame ", 0) == 0) scripted.push_back(line.substr(6));
  }
  for (const std::string& step : rec.steps) {
    if (step != "0.016666666666666666") uneven.push_back(step);
  }
  EXPECT_EQ(uneven, scripted);
  EXPECT_GT(rec.steps.size(), scripted.size() + 72);  // 1.2 s of 1/60 s frames, and more

  ExpectTheReplayMatches(Path("s.db"));
}

// Fingers on the joystick, the jump button and the world at once, each with its own id, and a
// script's press through finger 10, with the simulated ads.
TEST_F(ReplayRun, ASessionOfSeveralFingersOnAPhoneReplaysToTheSameBytes) {
  Write("play.txt",
        "wait 1.2\ntouch began 0 screen 150 570\n" + Frames(2) + "touch moved 0 screen 230 570\n" +
            Frames(20) + "touch began 1 screen 1170 590\n" + Frames(2) +
            "touch ended 1 screen 1170 590\ntouch began 2 1.6 0\n" + Frames(2) +
            "touch ended 2 1.6 0\n" + Frames(20) + "touch moved 0 screen 70 575\n" +
            "touch began 3 screen 900 200\n" + Frames(20) + "touch cancelled 3 screen 900 200\n" +
            Frames(10) + "touch ended 0 screen 70 575\n" + Frames(5) + "press JumpButton\n" +
            Frames(30));
  const auto r = RunGame(Common() + " --scene Level --platform android --ads simulated" +
                         " --script " + Path("play.txt") + " --record " + Path("rec.txt") +
                         " --dump-state " + Path("a.json") + " --screenshot " + Path("a.png"));
  ASSERT_EQ(r.status, 0) << r.output;
  const auto d = ReadJson("a.json");
  EXPECT_EQ(d["platform"], "android");
  EXPECT_NE(d["game"]["player"]["x"], 0);
  std::set<std::string> triggers;
  for (const auto& t : d["game"]["player"]["animationTriggers"]) {
    triggers.insert(t["trigger"].get<std::string>());
  }
  EXPECT_TRUE(triggers.count("run"));
  std::set<std::string> fingers;
  for (const std::string& line : Read("rec.txt").pointer) {
    std::istringstream words(line);
    std::string verb, phase, id;
    words >> verb >> phase >> id;
    EXPECT_EQ(verb, "touch") << line;
    fingers.insert(id);
  }
  EXPECT_EQ(fingers, (std::set<std::string>{"0", "1", "2", "3", "10"}));
  EXPECT_NE(Bytes("rec.txt").find("--platform android --ads simulated"), std::string::npos);

  ExpectTheReplayMatches(Path("s.db"));
}

// A real window's frame loop (SDL's dummy video driver and its dummy sound device): steps from the
// clock, every frame drawn, sounds on a device. Its recording replays headless to the same state.
TEST_F(ReplayRun, AWindowedSessionReplaysHeadlessToTheSameBytes) {
  Write("play.txt",
        "wait 1.1\nkey down right\nwait 0.5\nkey down up\nwait 0.1\nkey up up\nwait 0.3\n"
        "key up right\nclick 1.6 0\nwait 0.2\nwindow close\n");
  const auto r =
      RunShell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy {game} --store " + Path("s.db") +
               " --scene Level --script " + Path("play.txt") + " --record " + Path("rec.txt") +
               " --dump-state " + Path("a.json") + " --screenshot " + Path("a.png"));
  if (r.output.find("cannot open a window") != std::string::npos ||
      r.output.find("cannot start the window system") != std::string::npos) {
    GTEST_SKIP() << r.output;
  }
  ASSERT_EQ(r.status, 0) << r.output;
  const Lines rec = Read("rec.txt");
  EXPECT_GT(std::set<std::string>(rec.steps.begin(), rec.steps.end()).size(), 2u);
  EXPECT_TRUE(rec.verbs.count("window"));
  EXPECT_NE(ReadJson("a.json")["game"]["player"]["x"], 0);
  // No --seed: new worlds come from the random numbers, which the replay is given.
  EXPECT_NE(Bytes("rec.txt").find(" --random-seed "), std::string::npos);

  ExpectTheReplayMatches(Path("s.db"));
}

// F10 saves the session so far: up to its last whole frame, with the starting store beside it.
TEST(SessionRecording, SavesUpToTheLastWholeFrameWithTheStartingStoreBeside) {
  const fs::path dir = fs::temp_directory_path() / ("blockyard-rec-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  SessionRecording rec("# head\n", std::string("store\0bytes", 11));
  rec.OnKey(Key::Right, true);
  rec.OnMouseButton({640.25f, 0.1f}, true);
  rec.OnTouch({7, TouchPhase::Canceled, {1e-7f, 3}});
  rec.EndFrame(0.1 + 0.2);
  rec.OnKey(Key::Right, false);  // this frame has not run yet
  const std::string path = (dir / "session.txt").string();
  std::string error;
  ASSERT_TRUE(rec.Save(path, &error)) << error;
  std::ifstream text(path), store(dir / "session-store.db", std::ios::binary);
  std::stringstream t, s;
  t << text.rdbuf();
  s << store.rdbuf();
  EXPECT_EQ(t.str(),
            "# head\nkey down right\nmouse down screen 640.25 0.1\n"
            "touch cancelled 7 screen 1e-07 3\nframe 0.30000000000000004\n");
  EXPECT_EQ(s.str(), std::string("store\0bytes", 11));
  EXPECT_EQ(rec.frames(), 1u);
  EXPECT_FALSE(rec.Save((dir / "no-such-folder" / "x.txt").string(), &error));
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
  fs::remove_all(dir);
}

// Every option that changes what the game does is in a recording's options line: a replay that
// parses that line alone runs with the very same scene, seeds, platform, ads and screen as the
// session. (The store, the script, the outputs, --seconds and --frame-dt do not change the game:
// the replay names its own store and outputs, and the recording holds every frame's step.
// --content is a path, and a recording keeps none but the store's.)
TEST(SessionRecording, TheOptionsLineHoldsEveryOptionThatChangesTheGame) {
  // What the game does with its options: `seed` is what the session's engine was seeded with.
  auto played = [](const AppOptions& o, uint64_t seed) {
    std::ostringstream s;
    s << o.scene << " load " << o.load << " seed " << (o.seed ? "world " : "") << seed
      << " platform " << PlatformName(o.platform) << " ads " << o.ads;
    if (o.ads == "simulated") s << " failing " << o.adsFailLoads;
    s << " size " << o.width << "x" << o.height;
    s << " insets " << o.safeArea[0] << "," << o.safeArea[1] << "," << o.safeArea[2] << ","
      << o.safeArea[3];
    return s.str();
  };
  auto parse = [](std::vector<std::string> args, AppOptions& o) {
    args.insert(args.begin(), "blockyard");
    std::vector<char*> argv;
    argv.reserve(args.size());
    for (std::string& a : args) argv.push_back(a.data());
    return ParseAppOptions(static_cast<int>(argv.size()), argv.data(), o);
  };
  const std::vector<std::string> cases[] = {
      {},
      {"--scene", "Level"},
      {"--scene", "Level", "--load"},
      {"--seed", "42"},
      {"--random-seed", "18446744073709551615"},
      {"--platform", "android"},
      {"--platform", "ios"},
      {"--platform", "editor"},
      {"--ads", "simulated"},
      {"--ads", "simulated", "--ads-fail-loads", "3"},
      {"--ads", "none", "--ads-fail-loads", "3"},  // without simulated ads nothing fails
      {"--size", "640x480"},
      {"--scene", "Level", "--seed", "7", "--platform", "android", "--ads", "simulated",
       "--ads-fail-loads", "2", "--size", "800x600"},
      {"--size", "2400x1080", "--safe-area", "132,0,132,63"},
  };
  AppOptions notch;
  ASSERT_EQ(parse({"--safe-area", "132,0,96,63"}, notch), std::nullopt);
  EXPECT_EQ(notch.safeArea, (std::array<int, 4>{132, 0, 96, 63}));
  for (const auto& args : cases) {
    std::string named;
    for (const std::string& a : args) named += a + " ";
    SCOPED_TRACE(named);
    AppOptions session;
    ASSERT_EQ(parse(args, session), std::nullopt);
    const uint64_t seed = session.seed.value_or(session.randomSeed.value_or(1234567));
    const auto line = SessionRecording::OptionsOf(SessionRecording::Header(session, seed));
    ASSERT_TRUE(line);
    AppOptions replay;
    ASSERT_EQ(parse(*line, replay), std::nullopt);
    ASSERT_TRUE(replay.seed || replay.randomSeed);
    EXPECT_EQ(played(replay, replay.seed.value_or(replay.randomSeed.value_or(0))),
              played(session, seed));
  }
}

// --replay takes its options from the recording alone; --record never writes over the store.
TEST_F(ReplayRun, BadReplaysAndRecordingsStopWithAMessage) {
  Write("plain.txt", "wait 0.1\n");
  Write("rec.txt", "# options: --scene Level --seed 3 --platform android --size 640x480\n");
  Write("odd.txt", "# options: --scene Level --content /tmp\n");
  struct Case {
    std::string args;
    std::string says;
  };
  const Case cases[] = {
      {"--replay " + Path("plain.txt"), "has no '# options:' line"},
      {"--replay " + Path("rec.txt") + " --seed 4", "sets --seed for the replay"},
      {"--replay " + Path("rec.txt") + " --platform=ios", "sets --platform for the replay"},
      {"--replay " + Path("rec.txt") + " --script " + Path("plain.txt"), "--script"},
      {"--replay " + Path("odd.txt"), "'--content' is not an option a recording sets"},
      {"--replay " + Path("missing.txt"), "missing.txt"},
      {"--seed 1 --random-seed 2", "--random-seed"},
      {"--random-seed x", "--random-seed: 'x'"},
      {"--record " + Path("s.db"), "is the store itself"},
      {"--record " + Path("s.txt"), "is the store itself"},  // its store copy: s-store.db ...
      {"--record ''", "--record: '' is not a file name"},
      {"--record " + Path("no/such/rec.txt"), "--record: "},
  };
  Write("s-store.db", "");
  for (const Case& c : cases) {
    const std::string store =
        c.args.find("s.txt") != std::string::npos ? Path("s-store.db") : Path("s.db");
    const auto r = RunGame("--headless --store " + store + " " + c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << " said: " << r.output;
  }
  // The options line alone decides: this replay runs on a phone at 640x480.
  const auto r = RunGame("--headless --store " + Path("r.db") + " --replay " + Path("rec.txt") +
                         " --dump-state " + Path("out.json"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadJson("out.json")["platform"], "android");
}

// A recording is inputs only: its lines that would write files (dump, screenshot) stop the replay
// before anything runs, naming the line, unless the player lets them with --allow-replay-output
// (which the recording's own options cannot say); a recording of another version replays, with a
// warning.
TEST_F(ReplayRun, ARecordingWritesNoFileUnlessAllowedAndAnotherVersionIsWarnedOf) {
  Write("play.txt", "wait 0.3\nkey down right\nwait 0.2\nkey up right\n");
  ASSERT_EQ(RunGame(Common() + " --scene Level --script " + Path("play.txt") + " --record " +
                    Path("rec.txt"))
                .status,
            0);
  const std::string recording = Bytes("rec.txt");
  ASSERT_NE(recording.find("# version: " BLOCKYARD_VERSION "\n"), std::string::npos);
  auto variant = [&](const std::string& name, const std::string& from, const std::string& to) {
    std::string text = recording;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    Write(name, text);
    return Path(name);
  };
  // After the header's lines, so its line number is known: the header ends with "# options:".
  auto afterHeader = [&](const std::string& name, const std::string& line) {
    std::string text = recording;
    const size_t end = text.find('\n', text.find("# options: ")) + 1;
    text.insert(end, line + "\n");
    Write(name, text);
    const size_t lineNo = static_cast<size_t>(
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    return std::pair{Path(name), "line " + std::to_string(lineNo + 1) + ": "};
  };
  const auto [dumps, dumpLine] = afterHeader("dumps.txt", "dump " + Path("stolen.json"));
  const auto [shoots, shotLine] = afterHeader("shoots.txt", "screenshot " + Path("stolen.png"));
  const struct {
    const char* what;
    std::string recording;
    std::string extra;
    int status;
    std::string says;     // on stderr; empty: nothing of the kind
    const char* written;  // the file the recording's line writes, when it may
  } cases[] = {
      {"a dump line", dumps, "", 1, dumpLine + "'dump ", nullptr},
      {"a screenshot line", shoots, "", 1, shotLine + "'screenshot ", nullptr},
      {"a dump line, allowed", dumps, " --allow-replay-output", 0, "", "stolen.json"},
      {"a screenshot line, allowed", shoots, " --allow-replay-output", 0, "", "stolen.png"},
      {"its options allow it", variant("self.txt", " --size ", " --allow-replay-output --size "),
       "", 2, "'--allow-replay-output' is not an option a recording sets", nullptr},
      {"another version", variant("old.txt", "# version: " BLOCKYARD_VERSION, "# version: 0.0.1"),
       "", 0, "warning: " + Path("old.txt") + " was recorded by version 0.0.1", nullptr},
      {"this version", Path("rec.txt"), "", 0, "", nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove(Path("stolen.json"));
    fs::remove(Path("stolen.png"));
    fs::copy_file(Path("rec-store.db"), Path("copy.db"), fs::copy_options::overwrite_existing);
    const auto r = RunGame("--headless --replay " + k.recording + " --store " + Path("copy.db") +
                           " --dump-state " + Path("out.json") + k.extra);
    EXPECT_EQ(r.status, k.status) << r.output;
    if (k.says.empty()) {
      EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
    } else {
      EXPECT_NE(r.output.find(k.says), std::string::npos) << r.output;
    }
    for (const char* file : {"stolen.json", "stolen.png"}) {
      EXPECT_EQ(fs::exists(Path(file)), k.written && std::string(k.written) == file) << file;
    }
  }
}

}  // namespace
