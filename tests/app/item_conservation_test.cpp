// A scripted run that moves stacks while their slots change under the drag (items dropped with Q,
// picked up, a walk from one chest to another) ends with exactly the items it started with,
// counted across the inventory, the chests and the loose items: with the mouse and with a finger.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

int RunProgram(const std::string& args, std::string& output) {
  const std::string cmd = std::string(BLOCKYARD_BINARY) + " " + args + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
  const int raw = pclose(pipe);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A strip of grass from x -12.8 to 24, chest A left of the figure (coal) and chest B further right
// (wood); the figure at x 0 facing right with 10 stone in the selected slot 0 and 30 grass.
nlohmann::json TwoChestSave() {
  std::string world;
  for (int i = -8; i < 16; ++i) {
    const double x = std::round(i * 1.6 * 10) / 10;
    world += "0|" + nlohmann::json(x).dump() + "|0/";
  }
  world += "9|-1.6|1.6/9|11.2|1.6";
  auto chest = [](const std::string& first) {
    std::string text;
    for (int k = 0; k < 21; ++k) text += (k == 0 ? first : "|0|0") + "/";
    return text;
  };
  std::string inventory;
  for (int k = 0; k < 29; ++k)
    inventory += std::string(k ? "/" : "") + (k == 0   ? "stone|10|6"
                                              : k == 8 ? "grass|30|0"
                                                       : "|0|0");
  return {{{"key", "saveData"}, {"type", "text"}, {"value", world}},
          {{"key", "chestInventory0"}, {"type", "text"}, {"value", chest("coal|4|12")}},
          {{"key", "chestInventory1"}, {"type", "text"}, {"value", chest("wood|6|2")}},
          {{"key", "saveInventory"}, {"type", "text"}, {"value", inventory}},
          {{"key", "savePlayer"}, {"type", "text"}, {"value", "0|2.4"}},
          {{"key", "playerHealth"}, {"type", "float"}, {"value", 100}},
          {{"key", "playerSide"}, {"type", "float"}, {"value", 1}},
          {{"key", "time"}, {"type", "float"}, {"value", 12}}};
}

// Every item of the game by name: inventory slots, chest slots and loose items.
std::map<std::string, long> CountItems(const nlohmann::json& game) {
  std::map<std::string, long> n;
  auto slots = [&n](const nlohmann::json& list) {
    for (const auto& s : list)
      if (!s["name"].get<std::string>().empty()) n[s["name"]] += s["size"].get<long>();
  };
  slots(game["inventory"]);
  for (const auto& w : game["world"])
    if (w.contains("slots")) slots(w["slots"]);
  for (const auto& item : game["looseItems"]) n[item["itemName"]] += 1;
  return n;
}

const nlohmann::json& ChestSlot(const nlohmann::json& game, int chest, int slot) {
  for (const auto& w : game["world"])
    if (w.contains("chest") && w["chest"] == chest) return w["slots"][slot];
  static const nlohmann::json none;
  return none;
}

TEST(ItemConservation, DragsWhileSlotsChangeAndAWalkBetweenChestsKeepEveryItem) {
  const fs::path dir =
      fs::temp_directory_path() / ("blockyard-conservation-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto path = [&dir](const std::string& name) { return (dir / name).string(); };
  std::ofstream(path("save.json")) << TwoChestSave().dump();
  // 1 hold the 10 stone, drop three with Q, release on slot 1; 2 hold slot 1, walk over the three
  // stones (picked up onto it), release on slot 3; 3 walk back to chest A, open it, hold its coal,
  // walk to chest B, release on slot 9; 4 reopen the page at B, put the stone in B, take B's wood.
  std::ofstream(path("play.txt"))
      << "wait 1.2\ndump " << path("start.json") << "\n"
      << "hold InvSlot0\nwait 0.1\n"
      << "key down q\nkey up q\nwait 0.1\nkey down q\nkey up q\nwait 0.1\n"
      << "key down q\nkey up q\nwait 0.1\nrelease InvSlot1\nwait 0.5\n"
      << "dump " << path("dropped.json") << "\n"
      << "hold InvSlot1\nkey down right\nwait 0.8\nkey up right\nwait 0.3\nrelease InvSlot3\n"
      << "wait 0.1\ndump " << path("picked.json") << "\n"
      << "key down left\nwait 2\nkey up left\nwait 0.3\npress MoreItemButton\nwait 0.2\n"
      << "dump " << path("atA.json") << "\n"
      << "hold ChestSlot0\nkey down right\nwait 2\nkey up right\nwait 0.3\n"
      << "dump " << path("walked.json") << "\nrelease InvSlot9\nwait 0.1\n"
      << "press MoreItemButton\nwait 0.2\npress MoreItemButton\nwait 0.2\n"
      << "hold InvSlot3\nwait 0.1\nrelease ChestSlot2\nwait 0.1\n"
      << "hold ChestSlot0\nwait 0.1\nrelease InvSlot4\nwait 0.1\n";
  auto read = [&path](const std::string& name) {
    std::ifstream in(path(name));
    return nlohmann::json::parse(in)["game"];
  };

  for (const char* platform : {"desktop", "android"}) {
    SCOPED_TRACE(platform);
    const std::string store = path(std::string(platform) + ".db");
    std::string out;
    ASSERT_EQ(RunProgram("store --store " + store + " import " + path("save.json"), out), 0) << out;
    ASSERT_EQ(RunProgram("--headless --store " + store +
                             " --seed 7 --scene Level --load --platform " + platform +
                             " --script " + path("play.txt") + " --dump-state " + path("end.json"),
                         out),
              0)
        << out;
    const auto end = read("end.json");
    const std::map<std::string, long> want = {
        {"stone", 10}, {"grass", 30}, {"coal", 4}, {"wood", 6}};
    // At every step, not only at the end: a duplication and a loss could cancel out.
    for (const char* step :
         {"start.json", "dropped.json", "picked.json", "atA.json", "walked.json", "end.json"}) {
      EXPECT_EQ(CountItems(read(step)), want) << step;
    }

    // The stones thrown out during the first drag came back onto the dragged stack.
    const auto picked = read("picked.json");
    EXPECT_EQ(picked["inventory"][3]["name"], "stone");
    EXPECT_EQ(picked["inventory"][3]["size"], 10);
    EXPECT_TRUE(picked["looseItems"].empty());
    // Leaving chest A closed its panel and ended the drag from it; the page stayed open.
    ASSERT_EQ(read("atA.json")["panels"]["chestInventory"], true);
    const auto walked = read("walked.json");
    EXPECT_EQ(walked["panels"]["chestInventory"], false);
    EXPECT_EQ(walked["panels"]["longInventory"], true);
    EXPECT_EQ(walked["drag"]["invSize"], 0);
    // A keeps its coal; the stone went into B and B's wood into the inventory.
    EXPECT_EQ(ChestSlot(end, 0, 0)["size"], 4);
    EXPECT_EQ(ChestSlot(end, 1, 2)["name"], "stone");
    EXPECT_EQ(ChestSlot(end, 1, 2)["size"], 10);
    EXPECT_EQ(end["inventory"][4]["name"], "wood");
    EXPECT_EQ(end["inventory"][4]["size"], 6);
    EXPECT_EQ(end["inventory"][9]["name"], "");
  }
  fs::remove_all(dir);
}

}  // namespace
