// Where the program finds its content and font: beside its own folder, in an installed tree, the
// build tree or a moved copy, from any working directory; --content wins. And what --version,
// --help and a bad option say.
#include "app/data_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "support/headless_run.h"

namespace fs = std::filesystem;

namespace {

class GameFilesLookup : public HeadlessRun {
 protected:
  GameFilesLookup() { prefix_ = "blockyard-lookup-"; }
  void File(const std::string& name) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name)) << "x";
  }
  void Link(const std::string& target, const std::string& name) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    fs::create_symlink(Path(target), Path(name));
  }
};

TEST_F(GameFilesLookup, FindsTheSharedFolderBesideTheProgram) {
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
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& f : c.files) File(f);
    for (const auto& [target, link] : c.links) Link(target, link);
    const GameFiles found = FindGameFiles(c.exeDir.empty() ? "" : Path(c.exeDir),
                                          c.override.empty() ? "" : Path(c.override));
    EXPECT_EQ(found.contentDir, c.content.empty() ? "" : Path(c.content));
    EXPECT_EQ(found.fontPath, c.font == kSystemFont ? kSystemFont : Path(c.font));
    if (c.content.empty() && !c.exeDir.empty()) {
      EXPECT_EQ(found.searched, Path("usr/share/blockyard/content"));
    }
  }
}

// The program itself: a copy in a prefix of its own, run from another folder, then moved.
TEST_F(GameFilesLookup, TheProgramFindsItsContentWhereverItsTreeLies) {
  fs::create_directories(Path("first/bin"));
  fs::create_directories(Path("first/share/blockyard"));
  fs::create_directories(Path("elsewhere"));
  std::error_code ec;
  fs::create_hard_link(BLOCKYARD_BINARY, Path("first/bin/blockyard"), ec);
  if (ec) fs::copy_file(BLOCKYARD_BINARY, Path("first/bin/blockyard"));
  fs::copy(BLOCKYARD_CONTENT_DIR, Path("first/share/blockyard/content"),
           fs::copy_options::recursive);
  const std::string run = " --headless --scene Level --seed 7 --seconds 0.2 --store ";
  auto game = [&](const std::string& prefix) {
    return RunShell("cd " + Path("elsewhere") + " && " + Path(prefix + "/bin/blockyard") + run +
                    Path("s.db") + " --dump-state " + Path("out.json"));
  };
  {
    const RunResult r = game("first");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadJson("out.json")["scene"], "Level");
  }
  fs::rename(Path("first"), Path("moved"));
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
  EXPECT_NE(r.output.find(Path("moved/share/blockyard/content")), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--content"), std::string::npos) << r.output;
}

// --help names every option, the store tool and where the saved game lives; --version the
// version; a bad option or value points at --help.
TEST_F(GameFilesLookup, HelpVersionAndBadOptions) {
  const std::string env = "XDG_DATA_HOME=" + Path("data") + " ";
  const RunResult help = RunShell(env + "{game} --help");
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--headless", "--scene", "--load", "--store", "--seed", "--script", "--seconds",
        "--dump-state", "--screenshot", "--frame-dt", "--platform", "--ads", "--size", "--content",
        "--version", "blockyard store", "export FILE", "import FILE"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option << " in:\n" << help.output;
  }
  EXPECT_NE(help.output.find(Path("data") + "/blockyard/settings.db"), std::string::npos)
      << help.output;

  const RunResult version = RunShell("{game} --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("blockyard ") + BLOCKYARD_VERSION + "\n");

  for (const char* bad : {"--bogus", "--scene Nowhere", "--seed -1", "--size 12", "--load"}) {
    const RunResult r = RunShell(env + "{game} --headless " + bad);
    EXPECT_NE(r.status, 0) << bad;
    EXPECT_NE(r.output.find("Run with --help"), std::string::npos) << bad << ": " << r.output;
  }
}

}  // namespace
