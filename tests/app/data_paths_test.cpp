// Where the program finds its content and font: beside its own folder, in an installed tree, the
// build tree or a moved copy, from any working directory; --content wins. And what --version,
// --help and a bad option say.
#include "app/data_paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "support/headless_run.h"
#include "support/scoped_env.h"

namespace fs = std::filesystem;

namespace {

// Builds small file trees in the fixture's own folder, so that the lookup can be checked case by
// case without an installed game. The tests that start the real program use the same fixture.
class GameFilesLookup : public HeadlessRun {
 protected:
  GameFilesLookup() { prefix_ = "blockyard-lookup-"; }
  // The parent folders are made first because an ofstream does not create them and would fail
  // without a word. One byte is enough: the lookup cases compare paths and never read the content.
  void File(const std::string& name) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name)) << "x";
  }
  // The target need not exist, which is how the case of a font that is not installed gets its
  // dangling link. The link's own name must be free, or create_symlink throws.
  void Link(const std::string& target, const std::string& name) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    fs::create_symlink(Path(target), Path(name));
  }
};

TEST_F(GameFilesLookup, FindsTheSharedFolderBesideTheProgram) {
  // Serves both as the expected fallback and as a marker in the table: a font equal to it is
  // compared as it stands, any other is first placed under the test folder.
  const std::string kSystemFont = Ui::kDefaultFontPath;
  struct Case {
    const char* what;
    std::vector<std::string> files;                          // made empty
    std::vector<std::pair<std::string, std::string>> links;  // target, link
    std::string exeDir;  // "" for a program whose folder is unknown
    std::string override;
    std::string content;  // expected, "" for none
    std::string font;     // expected; kSystemFont when not under the folder
  };
  // The shared folder is sought beside the program's folder: "build/src" leads to
  // "build/share/blockyard". A trailing slash must not count as a level, so "opt/by/bin/" still
  // leads to "opt/by/share". Expected paths name the link itself, not its target, and content and
  // font are found independently, so one may be present without the other.
  const Case cases[] = {
      {"installed",
       {"usr/bin/blockyard", "usr/share/blockyard/content/catalogue.json",
        "usr/share/blockyard/fonts/DejaVuSans-Bold.ttf"},
       {},
       "usr/bin",
       "",
       "usr/share/blockyard/content",
       "usr/share/blockyard/fonts/DejaVuSans-Bold.ttf"},
      {"installed, the folder given with a trailing slash",
       {"opt/by/share/blockyard/content/catalogue.json"},
       {},
       "opt/by/bin/",
       "",
       "opt/by/share/blockyard/content",
       kSystemFont},
      {"the build tree: links to the source content and the system font",
       {"src/content/catalogue.json", "fonts/real.ttf"},
       {{"src/content", "build/share/blockyard/content"},
        {"fonts/real.ttf", "build/share/blockyard/fonts/DejaVuSans-Bold.ttf"}},
       "build/src",
       "",
       "build/share/blockyard/content",
       "build/share/blockyard/fonts/DejaVuSans-Bold.ttf"},
      {"a content folder without its catalogue",
       {"usr/share/blockyard/content/recipes.json"},
       {},
       "usr/bin",
       "",
       "",
       kSystemFont},
      {"content beside the program, not above it",
       {"usr/bin/content/catalogue.json", "usr/bin/share/blockyard/content/catalogue.json"},
       {},
       "usr/bin",
       "",
       "",
       kSystemFont},
      {"a font link to a font that is not installed",
       {"usr/share/blockyard/content/catalogue.json"},
       {{"nowhere/DejaVuSans-Bold.ttf", "usr/share/blockyard/fonts/DejaVuSans-Bold.ttf"}},
       "usr/bin",
       "",
       "usr/share/blockyard/content",
       kSystemFont},
      {"--content wins over the installed content",
       {"usr/share/blockyard/content/catalogue.json", "mine/catalogue.json"},
       {},
       "usr/bin",
       "mine",
       "mine",
       kSystemFont},
      {"--content, the program's folder unknown", {}, {}, "", "mine", "mine", kSystemFont},
      {"nothing to go by", {}, {}, "", "", "", kSystemFont},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases share the same paths. A catalogue left by the installed case would make the
    // case without a catalogue find content, and a leftover link would make Link throw.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& f : c.files) File(f);
    for (const auto& [target, link] : c.links) Link(target, link);
    // Empty entries are handed over as empty strings instead of going through Path, because they
    // mean an unknown program folder or no --content, not a place inside the test folder.
    const GameFiles found = FindGameFiles(c.exeDir.empty() ? "" : Path(c.exeDir),
                                          c.override.empty() ? "" : Path(c.override));
    EXPECT_EQ(found.contentDir, c.content.empty() ? "" : Path(c.content));
    EXPECT_EQ(found.fontPath, c.font == kSystemFont ? kSystemFont : Path(c.font));
    // The cases that expect no content although the program's folder is known all use "usr/bin",
    // hence the fixed path. A new case of that sort with another folder needs its own expected
    // path here.
    if (c.content.empty() && !c.exeDir.empty()) {
      EXPECT_EQ(found.searched, Path("usr/share/blockyard/content"));
    }
  }
}

// The program itself: a copy in a prefix of its own, run from another folder, then moved.
TEST_F(GameFilesLookup, TheProgramFindsItsContentWhereverItsTreeLies) {
  fs::create_directories(Path("first/bin"));
  // Only the parent of the content folder is made: fs::copy creates the last folder itself but not
  // the ones above it.
  fs::create_directories(Path("first/share/blockyard"));
  fs::create_directories(Path("elsewhere"));
  std::error_code ec;
  // A hard link gives the program a real name inside the prefix without copying it, where a
  // symbolic link could lead back to the build tree. Hard links cannot cross file systems, so the
  // error code is taken instead of an exception and a plain copy follows.
  fs::create_hard_link(BLOCKYARD_BINARY, Path("first/bin/blockyard"), ec);
  if (ec) fs::copy_file(BLOCKYARD_BINARY, Path("first/bin/blockyard"));
  fs::copy(BLOCKYARD_CONTENT_DIR, Path("first/share/blockyard/content"),
           fs::copy_options::recursive);
  const std::string run = " --headless --scene Level --seed 7 --seconds 0.2 --store ";
  // Runs the copy by its full path from a folder that holds no content, so a lookup relative to
  // the working directory would fail.
  auto game = [&](const std::string& prefix) {
    return RunShell("cd " + Path("elsewhere") + " && " + Path(prefix + "/bin/blockyard") + run +
                    Path("s.db") + " --dump-state " + Path("out.json"));
  };
  {
    const RunResult r = game("first");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadJson("out.json")["scene"], "Level");
  }
  // Program and content move together, so an absolute path remembered from the first run would now
  // lead nowhere.
  fs::rename(Path("first"), Path("moved"));
  // Without this, a second run that wrote no dump would pass on the first run's file.
  fs::remove(Path("out.json"));
  {
    const RunResult r = game("moved");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadJson("out.json")["scene"], "Level");
  }
  // Without its content the program says where it looked and how to give one.
  fs::remove_all(Path("moved/share"));
  const RunResult r = game("moved");
  EXPECT_NE(r.status, 0);
  // The path named must be the one derived from the moved program, not from where it first lay.
  EXPECT_NE(r.output.find(Path("moved/share/blockyard/content")), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--content"), std::string::npos) << r.output;
}

// --help names every option, the store tool and where the saved game lives, in lines of at most
// 80 columns, the player's options before the developer's; --version gives the version and the
// copyright and takes nothing else; a usage error exits 2 with the program's name first.
TEST_F(GameFilesLookup, HelpVersionAndBadOptions) {
  // A shell assignment put before the command, so it holds for that command alone; the trailing
  // space separates the two. It makes the settings path printed by --help predictable.
  const std::string env = "XDG_DATA_HOME=" + Path("data") + " ";
  const RunResult help = RunShell(env + "{game} --help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless",
                             "--scene SCENE",
                             "--load",
                             "--store FILE",
                             "--seed N",
                             "--script FILE",
                             "--seconds SECONDS",
                             "--dump-state FILE",
                             "--screenshot FILE",
                             "--frame-dt SECONDS",
                             "--platform PLATFORM",
                             "--ads SDK",
                             "--ads-fail-loads N",
                             "--size WxH",
                             "--content DIR",
                             "--record FILE",
                             "--replay FILE",
                             "--random-seed N",
                             "--allow-replay-output",
                             "--fullscreen",
                             "--window",
                             "--version",
                             "blockyard store",
                             "export FILE",
                             "import FILE",
                             "F10",
                             "F11",
                             "F12"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option << " in:\n" << help.output;
  }
  EXPECT_NE(help.output.find(Path("data") + "/blockyard/settings.db"), std::string::npos)
      << help.output;
  std::istringstream lines(help.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(Path("data")) != std::string::npos) continue;  // the path, however long
    EXPECT_LE(line.size(), 80u) << line;
  }
  // The newlines on both sides require the heading to fill a line of its own, so a mention within
  // a sentence does not count.
  const size_t developer = help.output.find("\nDeveloper options:\n");
  ASSERT_NE(developer, std::string::npos) << help.output;
  for (const char* player : {"--fullscreen", "--window", "--size", "--load", "--store"})
    EXPECT_LT(help.output.find(player), developer) << player;
  // Only the first mention is looked at, so a developer option named anywhere in the player's part
  // fails. A missing option would pass here, since npos is greater than any position; the list of
  // options above catches that.
  for (const char* dev : {"--headless", "--platform", "--ads", "--script", "--frame-dt"})
    EXPECT_GT(help.output.find(dev), developer) << dev;

  const RunResult version = RunShell("{game} --version");
  EXPECT_EQ(version.status, 0);
  // The first line must match in full, so nothing may follow the version number on it.
  EXPECT_EQ(version.output.substr(0, version.output.find('\n')),
            std::string("blockyard ") + BLOCKYARD_VERSION);
  EXPECT_NE(version.output.find("Copyright (C) 2026-2027 The Blockyard authors\n"),
            std::string::npos)
      << version.output;
  EXPECT_NE(version.output.find("MIT"), std::string::npos) << version.output;

  // Among them are an unknown option, values out of range or malformed, a missing value, options
  // that exclude each other, and --version with company on either side.
  for (const char* bad :
       {"--bogus", "--scene Nowhere", "--seed -1", "--size 12", "--load", "--version extra",
        "--seed 3 --version", "--fullscreen --window", "--seconds", "--ads-fail-loads x"}) {
    const RunResult r = RunShell(env + "{game} --headless " + bad);
    EXPECT_EQ(r.status, 2) << bad << ": " << r.output;
    // With a start position of 0, rfind can match only at the very beginning, so this tests that
    // the output starts with the program's name.
    EXPECT_EQ(r.output.rfind("blockyard: ", 0), 0u) << bad << ": " << r.output;
    EXPECT_NE(r.output.find("Try 'blockyard --help' for more information."), std::string::npos)
        << bad << ": " << r.output;
  }
}

// The data folder by the XDG rules, from the environment and the user's entry.
TEST(DataFolder, FollowsTheXdgRules) {
  // Null and "" are kept apart because the environment can hold either; the rules treat both as
  // not given. The user's home is passed in too, so the table needs no change to the real
  // environment.
  struct Case {
    const char* what;
    const char* xdg;   // null: unset
    const char* home;  // null: unset
    std::string userHome;
    std::string folder;
  };
  // The order is an absolute XDG_DATA_HOME, then a non-empty HOME, then the user's home, and ""
  // when none is left. Only the two homes get "/.local/share" added: "/x/data" becomes
  // "/x/data/blockyard", "/home/p" becomes "/home/p/.local/share/blockyard".
  const Case cases[] = {
      {"XDG_DATA_HOME absolute", "/x/data", "/home/p", "/home/u", "/x/data/blockyard"},
      {"XDG_DATA_HOME relative is ignored", "rel/data", "/home/p", "/home/u",
       "/home/p/.local/share/blockyard"},
      {"XDG_DATA_HOME empty is ignored", "", "/home/p", "", "/home/p/.local/share/blockyard"},
      {"HOME", nullptr, "/home/p", "/home/u", "/home/p/.local/share/blockyard"},
      {"HOME unset: the user's home", nullptr, nullptr, "/home/u",
       "/home/u/.local/share/blockyard"},
      {"HOME empty: the user's home", nullptr, "", "/home/u", "/home/u/.local/share/blockyard"},
      {"HOME unset, XDG_DATA_HOME relative", "data", nullptr, "/home/u",
       "/home/u/.local/share/blockyard"},
      {"no home at all", nullptr, nullptr, "", ""},
      {"no home, XDG_DATA_HOME absolute", "/x/data", nullptr, "", "/x/data/blockyard"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataFolderFrom(c.xdg, c.home, c.userHome), c.folder) << c.what;
  }
  // This process: with HOME unset, the password database's home, never the working directory.
  passwd* me = getpwuid(getuid());
  // getpwuid gives null for a user without an entry, and pw_dir is read below.
  ASSERT_NE(me, nullptr);
  // Neither value is usable, one being relative and the other empty, so the lookup must go on to
  // the password entry.
  const ScopedEnv noXdg("XDG_DATA_HOME", "relative");
  const ScopedEnv home("HOME", "");
  EXPECT_EQ(DataFolder(), std::string(me->pw_dir) + "/.local/share/blockyard");
  EXPECT_EQ(DefaultStorePath(), std::string(me->pw_dir) + "/.local/share/blockyard/settings.db");
}

// A file name taken in the same second gets -2, -3 ...; a recording's name is taken by its
// store as well.
TEST(DataFolder, FreeNamesWithinASecond) {
  struct Case {
    const char* what;
    std::set<std::string> taken;  // bases, without the extension
    std::string path;
  };
  // Numbers start at 2 and the lowest free one wins: with "shot-1" and "shot-1-3" taken the answer
  // is "shot-1-2". Only the exact base counts, so "shot-0-2" does not affect "shot-1".
  const Case cases[] = {
      {"free", {}, "/d/shot-1.png"},
      {"taken once", {"/d/shot-1"}, "/d/shot-1-2.png"},
      {"taken twice", {"/d/shot-1", "/d/shot-1-2"}, "/d/shot-1-3.png"},
      {"a gap is filled", {"/d/shot-1", "/d/shot-1-3"}, "/d/shot-1-2.png"},
      {"another second's -2 does not count", {"/d/shot-0-2"}, "/d/shot-1.png"},
  };
  for (const Case& c : cases) {
    // The caller decides what counts as taken and is asked about the base without its extension,
    // which lets one check cover several files made from the same base.
    EXPECT_EQ(FreePath("/d", "shot-1", ".png",
                       [&](const std::string& base) { return c.taken.count(base) > 0; }),
              c.path)
        << c.what;
  }
}

class DataFolderFiles : public HeadlessRun {};

// Screenshots and recordings made in one second (or its store, left alone) each get a file.
TEST_F(DataFolderFiles, TimestampedNamesAreUnique) {
  const ScopedEnv xdg("XDG_DATA_HOME", Path("xdg").c_str());
  std::set<std::string> shots;
  for (int i = 0; i < 3; ++i) {
    const std::string path = TimestampedScreenshotPath();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(Path("xdg/blockyard")));
    EXPECT_FALSE(fs::exists(path)) << path;
    // The file must be written before the next round, since its existence is what marks the name
    // as taken. No line here makes the folder; if the call did not, this write would fail and the
    // name could come back.
    std::ofstream(path) << "png";
    shots.insert(path);
  }
  EXPECT_EQ(shots.size(), 3u);
  const std::string recording = TimestampedRecordingPath();
  // Only the store is written, never the recording itself, so the next name differs only if the
  // store is checked too. A recording "r-1.txt" would have the store "r-1-store.db".
  std::ofstream(fs::path(recording).replace_extension("").string() + "-store.db") << "db";
  const std::string next = TimestampedRecordingPath();
  EXPECT_NE(next, recording);
  EXPECT_FALSE(fs::exists(fs::path(next).replace_extension("").string() + "-store.db")) << next;
}

// A data folder that cannot be made: the game plays a new game with saving off, the banner says
// why, and nothing is written.
TEST_F(DataFolderFiles, UnmakeableFolderPlaysWithSavingOff) {
  // A regular file stands where a folder is needed, so creating anything below it fails whatever
  // the user's rights, even for root.
  Write("file", "not a folder");
  Write("play.txt", "wait 3\npress SaveButton\nwait 0.5\n");
  // No --store is given, so the program has to work out the default place from XDG_DATA_HOME and
  // meets the failure there.
  const RunResult r =
      RunShell("XDG_DATA_HOME=" + Path("file/data") + " {game} --headless --scene Level --seed 7 " +
               "--script " + Path("play.txt") + " --dump-state " + Path("out.json"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("saving off"), std::string::npos) << r.output;
  const nlohmann::json dump = ReadJson("out.json");
  EXPECT_EQ(dump["scene"], "Level");
  std::string shown;
  // The separator keeps a search from matching across the end of one message and the start of the
  // next.
  for (const auto& n : dump["game"]["notifications"])
    shown += n["message"].get<std::string>() + "|";
  EXPECT_NE(shown.find("SAVING IS OFF - THE FOLDER " + Path("file/data/blockyard")),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("GAME NOT SAVED"), std::string::npos) << shown;
  EXPECT_TRUE(fs::is_regular_file(Path("file")));
}
}  // namespace
