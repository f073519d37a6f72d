// The menu's EXPORT and IMPORT of the saved world, from outside: headless menu runs on a store
// with a hand-made save, the file beside the store, and what the store holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/saved_game_run.h"

namespace {

namespace fs = std::filesystem;

struct SaveFileRun : SavedGameRun {
  SaveFileRun() { prefix_ = "save-file-run-"; }
  std::string Bytes(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The store as the store tool exports it.
  std::string Exported() {
    EXPECT_EQ(RunGame("store --store " + Path("s.db") + " export " + Path("now.json")).status, 0);
    return Bytes(Path("now.json"));
  }
  std::string ExportFile() const { return Path("s.db") + ".export.json"; }
  // Opens the settings panel and presses the button; returns the menu's status line.
  std::string Menu(const std::string& button) {
    Write("menu.txt", "wait 1.2\npress SettingsButton\nwait 0.2\npress " + button + "\nwait 0.2\n");
    const auto r = RunGame("--headless --store " + Path("s.db") + " --seed 7 --script " +
                           Path("menu.txt") + " --dump-state " + Path("menu.json"));
    EXPECT_EQ(r.status, 0) << r.output;
    return ReadJson("menu.json")["texts"].value("SaveFileStatus", "");
  }
  // Where a load of the saved game stopped (-1: it loaded whole).
  int LoadStoppedAt() {
    EXPECT_TRUE(Play("wait 0.2\n", "load.json"));
    return ReadJson("load.json")["game"]["loadStoppedAt"].get<int>();
  }
};

// EXPORT writes the store tool's JSON beside the store; IMPORT of it, after the world has changed,
// brings back the very same store, with the world it replaced kept beside it first.
TEST_F(SaveFileRun, ExportThenImportRoundTripsTheStoreAndKeepsTheReplacedWorld) {
  EXPECT_EQ(Menu("ExportSaveButton"), "NO SAVED WORLD TO EXPORT");
  EXPECT_FALSE(fs::exists(ExportFile()));

  ImportSave(6, "6|4.8|1.6/9|-3.2|1.6", 0, 2.4f, "apple|3|58");
  const std::string first = Exported();
  EXPECT_EQ(Menu("ExportSaveButton"), "EXPORTED TO s.db.export.json");
  ASSERT_EQ(Bytes(ExportFile()), first);

  ImportSave(3, "", 1.6f, 2.4f);  // another world in its place
  const std::string second = Exported();
  ASSERT_NE(second, first);
  EXPECT_EQ(Menu("ImportSaveButton"), "SAVED WORLD IMPORTED - LOAD PLAYS IT");
  EXPECT_EQ(Exported(), first);
  EXPECT_EQ(Bytes(Path("s.db.replaced-save-1.json")), second);
  EXPECT_EQ(LoadStoppedAt(), -1);
  const auto loaded = ReadJson("load.json");
  EXPECT_TRUE(Has(loaded, "stone(Clone)", 4.8f, 1.6f));
  EXPECT_EQ(loaded["game"]["inventory"][0]["name"], "apple");
}

// A file that would not load whole is refused with a message and changes nothing: the store and
// its world stay, and nothing is set aside. Each refused world is one a load also stops at, and
// an accepted odd one (a chicken outside the world, which a load drops) one it loads whole.
TEST_F(SaveFileRun, ADamagedImportIsRefusedAndTheWorldStays) {
  const std::string grass = "0|0|0/0|1.6|0/0|3.2|0";
  std::string nineChickens;
  for (int i = 0; i < 9; ++i) nineChickens += "/-1|1.6|1.6";
  const struct {
    const char* what;
    std::string saveData;  // empty: the file below as it is
    const char* file;
    const char* message;
  } cases[] = {
      {"not JSON", "", "{\"key\": ", "NOT IMPORTED - NOT A SAVE FILE"},
      {"no saved world", "", "[{\"key\": \"day\", \"type\": \"int\", \"value\": 3}]",
       "NOT IMPORTED - NO SAVED WORLD IN IT"},
      {"a record that is not a number", grass + "/6|4.8|x1.6", "",
       "NOT IMPORTED - ITS WORLD IS DAMAGED"},
      {"a kind of no template", grass + "/250|4.8|1.6", "", "NOT IMPORTED - ITS WORLD IS DAMAGED"},
      {"two solid blocks in a cell", grass + "/6|4.8|1.6/7|4.8|1.6", "",
       "NOT IMPORTED - ITS WORLD IS DAMAGED"},
      {"nine chickens in a cell", grass + nineChickens, "", "NOT IMPORTED - ITS WORLD IS DAMAGED"},
      {"a checksum that does not match", grass + "/checksum", "",
       "NOT IMPORTED - ITS WORLD IS DAMAGED"},
      {"a chicken outside the world", grass + "/-1|400|1.6", "",
       "SAVED WORLD IMPORTED - LOAD PLAYS IT"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string file = k.file;
    if (!k.saveData.empty()) {
      std::string world = k.saveData;
      nlohmann::json keys = {{{"key", "saveInventory"}, {"type", "text"}, {"value", "|0|0"}},
                             {{"key", "savePlayer"}, {"type", "text"}, {"value", "0|2.4"}}};
      if (const auto at = world.find("/checksum"); at != std::string::npos) {
        world.erase(at);
        keys.push_back(
            {{"key", "saveChecksumXxh3"}, {"type", "text"}, {"value", "xxh3:0000000000000000"}});
      }
      std::string inventory = "|0|0";
      for (int s = 1; s < 29; ++s) inventory += "/|0|0";
      keys[0]["value"] = inventory;
      keys.push_back({{"key", "saveData"}, {"type", "text"}, {"value", world}});
      file = keys.dump();
    }
    // The load's own verdict on the same file, in a store of its own.
    const bool accepted = std::string(k.message).rfind("SAVED WORLD IMPORTED", 0) == 0;
    if (!k.saveData.empty()) {
      Write("save.json", file);
      ASSERT_EQ(RunGame("store --store " + Path("s.db") + " import " + Path("save.json")).status,
                0);
      EXPECT_EQ(LoadStoppedAt() == -1, accepted);
      fs::remove(Path("s.db"));
    }
    ImportSave(6, "6|4.8|1.6", 0, 2.4f);
    const std::string before = Exported();
    Write("s.db.export.json", file);
    EXPECT_EQ(Menu("ImportSaveButton"), k.message);
    if (accepted) continue;
    EXPECT_EQ(Exported(), before);
    EXPECT_FALSE(fs::exists(Path("s.db.replaced-save-1.json")));
  }
}

// With no file beside the store, or something there that is not a file (a pipe, which nothing
// writes to, would block the game for good; a folder), IMPORT says so and changes nothing.
TEST_F(SaveFileRun, ImportWithoutAFileSaysSo) {
  ImportSave(6, "", 0, 2.4f);
  const std::string before = Exported();
  EXPECT_EQ(Menu("ImportSaveButton"), "NO FILE TO IMPORT: s.db.export.json");
  EXPECT_EQ(Exported(), before);
  ASSERT_EQ(RunShell("mkfifo " + ExportFile()).status, 0);
  EXPECT_EQ(Menu("ImportSaveButton"), "NO FILE TO IMPORT: s.db.export.json");
  fs::remove(ExportFile());
  fs::create_directory(ExportFile());
  EXPECT_EQ(Menu("ImportSaveButton"), "NO FILE TO IMPORT: s.db.export.json");
  EXPECT_EQ(Exported(), before);
}

}  // namespace
