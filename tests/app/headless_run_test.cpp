// The program from outside: headless scripted runs, state dumps, screenshots, the store tool, and
// bad input stopping with a message.
#include "support/headless_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST_F(HeadlessRun, NewLevelHasTheSeedsWorldAFigureOnTheGroundAndTheClockRunning) {
  const auto r = RunGame(Common() + " --scene Level --seconds 3 --dump-state " + Path("d.json"));
  ASSERT_EQ(r.status, 0) << r.output;
  const auto d = ReadJson("d.json");
  EXPECT_EQ(d["scene"], "Level");
  EXPECT_EQ(d["frame"], 180);
  const auto& game = d["game"];
  // Seed 7 gives 3,222 blocks and its chickens; every record of a fresh world is a catalogue kind.
  size_t blocks = 0, chickens = 0;
  for (const auto& c : game["world"]) {
    EXPECT_NE(c["code"], -10) << c["name"];
    (c["code"] == -1 ? chickens : blocks) += 1;
  }
  EXPECT_EQ(blocks, 3222u);
  EXPECT_GE(chickens, 1u);
  // The figure has fallen from its start onto the surface (grass tops at y 0.8) and stands there.
  EXPECT_NEAR(game["player"]["x"].get<double>(), 0, 0.01);
  EXPECT_NEAR(game["player"]["y"].get<double>(), 2.3, 0.1);
  EXPECT_EQ(game["player"]["health"], 100);
  // The loading cover has gone after its second; a new game starts at noon of day 1.
  EXPECT_EQ(game["panels"]["loadingUI"], false);
  EXPECT_EQ(game["panels"]["longInventory"], false);
  EXPECT_EQ(game["globalStarted"], true);
  EXPECT_EQ(game["dayCount"], 1);
  EXPECT_NEAR(game["time"].get<double>(), 12 + 12 * 0.0075, 1e-4);  // 12 ticks in 3 s
  EXPECT_EQ(d["texts"]["DayText"], "DAY 1");
  // The starting stacks lie on the long page; the short bar starts empty.
  EXPECT_EQ(game["inventory"][8]["name"], "grass");
  EXPECT_EQ(game["inventory"][8]["size"], 30);
  EXPECT_EQ(game["inventory"][0]["name"], "");
}

TEST_F(HeadlessRun, SameSeedAndScriptGiveTheSameBytes) {
  Write("play.txt", "wait 0.5\nclick 0 3\njoystick 1 0\nwait 0.5\njoystick 0 0\nwait 0.2\n");
  const std::string args =
      Common() + " --scene Level --script " + Path("play.txt") + " --seconds 1.5";
  ASSERT_EQ(
      RunGame(args + " --dump-state " + Path("a.json") + " --screenshot " + Path("a.png")).status,
      0);
  ASSERT_EQ(
      RunGame(args + " --dump-state " + Path("b.json") + " --screenshot " + Path("b.png")).status,
      0);
  auto bytes = [&](const std::string& f) {
    std::ifstream in(Path(f), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_EQ(bytes("a.json"), bytes("b.json"));
  EXPECT_EQ(bytes("a.png"), bytes("b.png"));
  EXPECT_GT(bytes("a.png").size(), 1000u);
}

TEST_F(HeadlessRun, PressingAButtonChangesSceneOnMouseAndTouchPaths) {
  Write("menu.txt", "wait 1.1\npress PlayButton\nwait 0.2\ndump " + Path("after.json") + "\n");
  for (const char* platform : {"desktop", "android"}) {
    const auto r = RunGame(Common() + " --platform " + platform + " --script " + Path("menu.txt"));
    ASSERT_EQ(r.status, 0) << platform << ": " << r.output;
    EXPECT_EQ(ReadJson("after.json")["scene"], "Level") << platform;
  }
}

// A save as the game writes it: grass, a ripe wheat, a bed facing left, a passable and a solid
// wood block, two fence posts with the connector between them, a chest with stacks in slots 0 and
// 20, and an inventory.
TEST_F(HeadlessRun, ALoadedSaveIsWrittenBackUnchangedByTheNextAutosave) {
  const std::string saveData =
      "0|0|0/0|1.6|0/0|3.2|0/0|4.8|0/37|0|1.6|1/59|1.6|1.6|-1/2|-3.2|0|1/2|-4.8|0|0/"
      "41|3.2|1.6/41|4.8|1.6/-10|4|1.6/9|-1.6|0";
  std::string chest = "egg|3|54/";
  for (int k = 1; k < 21; ++k) chest += k == 20 ? "dirt|5|1/" : "|0|0/";
  std::string inventory;
  for (int k = 0; k < 29; ++k) {
    inventory += k == 0 ? "" : "/";
    inventory += k == 2 ? "apple|4|58" : k == 9 ? "grass|12|0" : k == 28 ? "stone|7|6" : "|0|0";
  }
  const nlohmann::json keys = {{{"key", "saveData"}, {"type", "text"}, {"value", saveData}},
                               {{"key", "chestInventory0"}, {"type", "text"}, {"value", chest}},
                               {{"key", "saveInventory"}, {"type", "text"}, {"value", inventory}},
                               {{"key", "savePlayer"}, {"type", "text"}, {"value", "0|4"}},
                               {{"key", "day"}, {"type", "int"}, {"value", 3}},
                               {{"key", "time"}, {"type", "float"}, {"value", 8.5}},
                               {{"key", "playerHealth"}, {"type", "float"}, {"value", 61}},
                               {{"key", "playerSide"}, {"type", "float"}, {"value", -1}},
                               {{"key", "globalScore"}, {"type", "int"}, {"value", 140}}};
  Write("save.json", keys.dump());
  const std::string store = " --store " + Path("s.db");
  ASSERT_EQ(RunGame("store" + store + " import " + Path("save.json")).status, 0);

  // The dump just before the autosave shows the restored game; the one after shows it saved.
  Write("play.txt", "wait 79\ndump " + Path("before.json") + "\nwait 1.5\n");
  const auto r = RunGame("--headless" + store + " --scene Level --load --script " +
                         Path("play.txt") + " --dump-state " + Path("after.json"));
  ASSERT_EQ(r.status, 0) << r.output;
  const auto before = ReadJson("before.json")["game"];
  EXPECT_EQ(before["dayCount"], 3);
  EXPECT_EQ(before["globalScore"], 140);
  EXPECT_EQ(before["player"]["health"], 61 - 5);  // one point drains every 15 s
  EXPECT_EQ(before["player"]["scaleX"], -1);
  EXPECT_EQ(before["inventory"][9]["name"], "grass");
  EXPECT_EQ(before["notifications"].size(), 0u);
  EXPECT_EQ(ReadJson("before.json")["texts"]["DayText"], "DAY 3");
  EXPECT_EQ(ReadJson("before.json")["texts"]["InvSlot2Count"], "4");
  const auto after = ReadJson("after.json")["game"];
  ASSERT_EQ(after["notifications"].size(), 1u);
  EXPECT_EQ(after["notifications"][0]["message"], "GAME SAVED");

  ASSERT_EQ(RunGame("store" + store + " export " + Path("out.json")).status, 0);
  std::map<std::string, nlohmann::json> saved;
  for (const auto& k : ReadJson("out.json")) saved[k["key"]] = k["value"];
  EXPECT_EQ(saved["saveData"], saveData);
  EXPECT_EQ(saved["chestInventory0"], chest);
  EXPECT_EQ(saved["saveInventory"], inventory);
  EXPECT_EQ(saved["day"], 3);
  EXPECT_EQ(saved["globalScore"], 140);
}

// At a crafting table (or a furnace) to the figure's right: walk into it, open the long page with
// its panel and press a recipe. The dump shows the product, the payment and the recomputed counts;
// the autosave after it writes the new inventory. A second press with no room is refused.
TEST_F(HeadlessRun, PressingARecipeAtAStationMakesItAndTheNextAutosaveKeepsIt) {
  const struct {
    const char* what;
    const char* station;  // save code
    std::string held;     // slots 0 and 1
    const char* recipe;
    std::string savedStart;  // what the autosave's inventory starts with
    const char* countText;   // the pressed recipe's count, and what it shows after the press
    const char* panelCount;
  } cases[] = {
      {"crafting table", "10", "wood|2|2/|0|0", "CraftRecipe0", "wood|1|2/wood2|4|3/",
       "CraftRecipeCount0", "1"},
      {"furnace", "19", "iron|1|24/coal|3|12", "FurnaceRecipe0", "|0|0/coal|2|12/ironBar|1|26/",
       "FurnaceRecipeCount0", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::string inventory = k.held;
    for (int i = 2; i < 29; ++i) inventory += "/|0|0";
    std::string world;
    for (int i = -4; i <= 4; ++i) world += "0|" + nlohmann::json(i * 16 / 10.0).dump() + "|0/";
    world += std::string(k.station) + "|1.6|1.6";
    const nlohmann::json keys = {{{"key", "saveData"}, {"type", "text"}, {"value", world}},
                                 {{"key", "saveInventory"}, {"type", "text"}, {"value", inventory}},
                                 {{"key", "savePlayer"}, {"type", "text"}, {"value", "0|2.4"}},
                                 {{"key", "time"}, {"type", "float"}, {"value", 12}}};
    Write("save.json", keys.dump());
    fs::remove(Path("s.db"));
    const std::string store = " --store " + Path("s.db");
    ASSERT_EQ(RunGame("store" + store + " import " + Path("save.json")).status, 0);
    Write("play.txt",
          "wait 1.2\nkey down right\nwait 0.3\nkey up right\nwait 0.3\n"
          "press MoreItemButton\nwait 0.2\npress " +
              std::string(k.recipe) + "\nwait 0.2\ndump " + Path("made.json") + "\nwait 80\n");
    const auto r = RunGame("--headless" + store + " --scene Level --load --script " +
                           Path("play.txt") + " --dump-state " + Path("end.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto made = ReadJson("made.json");
    EXPECT_EQ(made["texts"].value(k.countText, ""), k.panelCount);
    EXPECT_TRUE(made["game"]["notifications"].empty());
    ASSERT_EQ(RunGame("store" + store + " export " + Path("out.json")).status, 0);
    std::map<std::string, nlohmann::json> saved;
    for (const auto& key : ReadJson("out.json")) saved[key["key"]] = key["value"];
    const std::string savedInventory = saved["saveInventory"];
    EXPECT_EQ(savedInventory.rfind(k.savedStart, 0), 0u) << savedInventory;
  }
}

// A small saved world: a grass row, a dirt block on it, a ripe wheat on the grass at x 1.6, and
// 30 grass in long-page slot 8; the figure stands at x 0.
void WriteEditingSave(const std::string& path, float health = 100) {
  std::string inventory;
  for (int k = 0; k < 29; ++k)
    inventory += std::string(k ? "/" : "") + (k == 8 ? "grass|30|0" : "|0|0");
  const nlohmann::json keys = {
      {{"key", "saveData"},
       {"type", "text"},
       {"value",
        "0|-4.8|0/0|-3.2|0/0|-1.6|0/0|0|0/0|1.6|0/0|3.2|0/0|4.8|0/1|-3.2|1.6/37|1.6|1.6|1"}},
      {{"key", "saveInventory"}, {"type", "text"}, {"value", inventory}},
      {{"key", "savePlayer"}, {"type", "text"}, {"value", "0|2.4"}},
      {{"key", "playerHealth"}, {"type", "float"}, {"value", health}},
      {{"key", "playerSide"}, {"type", "float"}, {"value", 1}},
      {{"key", "time"}, {"type", "float"}, {"value", 12}}};
  std::ofstream(path) << keys.dump();
}

// Opens the long page, drags the grass onto short-bar slot 2, selects it, closes the page, places
// grass, breaks the dirt block and the ground under the ripe wheat: with the mouse on desktop and
// with fingers on a phone, to the same slots and world.
TEST_F(HeadlessRun, EditingTheWorldByMouseAndByTouchGivesTheSameSlotsAndWorld) {
  const char* slots =
      "wait 1.2\npress MoreItemButton\nwait 0.1\nhold InvSlot8\nwait 0.1\nrelease InvSlot2\n"
      "wait 0.1\npress InvSlot2\nwait 0.1\npress MoreItemButton\nwait 0.1\n";
  const std::string mouse = std::string(slots) +
                            "click -1.6 1.6\nwait 0.1\nclick -3.2 1.6\nwait 0.1\nclick 1.6 0\n"
                            "wait 1\n";
  const std::string touch = std::string(slots) +
                            "touch began 1 -1.6 1.6\nwait 0.05\ntouch ended 1 -1.6 1.6\nwait 0.1\n"
                            "touch began 2 -3.2 1.6\nwait 0.05\ntouch ended 2 -3.2 1.6\nwait 0.1\n"
                            "touch began 3 1.6 0\nwait 0.05\ntouch ended 3 1.6 0\nwait 0.95\n";
  nlohmann::json games[2];
  const char* platforms[] = {"desktop", "android"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(platforms[i]);
    const std::string store = Path(std::string(platforms[i]) + ".db");
    WriteEditingSave(Path("save.json"));
    ASSERT_EQ(RunGame("store --store " + store + " import " + Path("save.json")).status, 0);
    Write("play.txt", i == 0 ? mouse : touch);
    const auto r = RunGame("--headless --store " + store + " --seed 7 --scene Level --load" +
                           " --platform " + platforms[i] + " --script " + Path("play.txt") +
                           " --dump-state " + Path("out.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto d = ReadJson("out.json");
    games[i] = d["game"];
    const auto& g = games[i];
    EXPECT_EQ(g["inventory"][2]["name"], "grass");
    EXPECT_EQ(g["inventory"][2]["size"], 29);  // one placed
    EXPECT_EQ(g["inventory"][8]["name"], "");
    EXPECT_EQ(g["globalInvSelect"], 2);
    EXPECT_EQ(g["panels"]["longInventory"], false);
    EXPECT_EQ(g["cursor"]["follow"], false);  // every press ended with its release
    EXPECT_EQ(g["drag"]["invSize"], 0);
    EXPECT_EQ(g["drag"]["invObj"], nullptr);
    std::multiset<std::string> names;
    for (const auto& b : g["world"]) names.insert(b["name"].get<std::string>());
    EXPECT_EQ(names.count("grass(Clone)"), 7u);  // one broken, one placed
    EXPECT_EQ(names.count("dirt(Clone)"), 0u);
    EXPECT_EQ(names.count("wheat(Clone)"), 0u);
    // Dirt from the dirt block and the ground, two or three wheat, perhaps a bonus find.
    std::multiset<std::string> loose;
    for (const auto& item : g["looseItems"]) loose.insert(item["itemName"].get<std::string>());
    EXPECT_EQ(loose.count("dirt"), 2u);
    EXPECT_GE(loose.count("wheat"), 2u);
    EXPECT_LE(loose.count("wheat"), 3u);
    EXPECT_TRUE(g["notifications"].empty());
    int places = 0, breaks = 0;
    for (const auto& s : d["sounds"]) {
      places += s["clip"] == "place";
      breaks += s["clip"] == "break";
    }
    EXPECT_EQ(places, 1);
    EXPECT_EQ(breaks, 2);
  }
  EXPECT_EQ(games[0]["inventory"], games[1]["inventory"]);
  EXPECT_EQ(games[0]["world"], games[1]["world"]);
}

// A saved strip of ground at 19.9 o'clock of day 2: a stone step, a door, a bed facing right and
// two cells of lava beyond it; two apples in the selected slot; health 70.
void WritePlayingSave(const std::string& path) {
  std::string world;
  for (int i = -5; i <= 21; ++i) {
    const float x = static_cast<float>(i) * 1.6f;
    const bool lava = i == 15 || i == 16;  // x 24 and 25.6
    world += (lava ? "39|" : "0|") + nlohmann::json(std::round(x * 10) / 10).dump() + "|0/";
  }
  world += "6|4.8|1.6/38|14.4|1.6/59|20.8|1.6|1";
  std::string inventory = "apple|2|58";
  for (int k = 1; k < 29; ++k) inventory += "/|0|0";
  const nlohmann::json keys = {{{"key", "saveData"}, {"type", "text"}, {"value", world}},
                               {{"key", "saveInventory"}, {"type", "text"}, {"value", inventory}},
                               {{"key", "savePlayer"}, {"type", "text"}, {"value", "0|2.4"}},
                               {{"key", "playerHealth"}, {"type", "float"}, {"value", 70}},
                               {{"key", "playerSide"}, {"type", "float"}, {"value", 1}},
                               {{"key", "time"}, {"type", "float"}, {"value", 19.9}},
                               {{"key", "day"}, {"type", "int"}, {"value", 2}},
                               {{"key", "globalScore"}, {"type", "int"}, {"value", 100}}};
  std::ofstream(path) << keys.dump();
}

// Walks right and jumps onto the step, breaks the step and lands on the stone it throws out (picked
// up), eats an apple, walks through the door (open, then shut behind), sleeps in the bed and wakes
// on day 3, then hops over the bed into the lava.
TEST_F(HeadlessRun, APlayedEveningEndsWithTheMatchingInventoryHealthDayAndSounds) {
  WritePlayingSave(Path("save.json"));
  const std::string store = " --store " + Path("s.db");
  ASSERT_EQ(RunGame("store" + store + " import " + Path("save.json")).status, 0);
  Write(
      "play.txt",
      "wait 1.2\nkey down right\nwait 0.35\nkey up right\nkey down up\nkey up up\nwait 1.2\n"
      "click 4.8 1.6\nwait 1\ndump " +
          Path("picked.json") +
          "\n"
          "press EatButton\nwait 0.2\n"
          "key down right\nwait 2\nkey up right\nwait 0.5\ndump " +
          Path("atBed.json") +
          "\n"
          "press SleepButton\nwait 1\ndump " +
          Path("asleep.json") +
          "\nwait 3\n"
          "key down up\nkey up up\nwait 0.3\nkey down right\nwait 0.25\nkey up right\nwait 0.8\n");
  const auto r = RunGame("--headless" + store + " --seed 7 --scene Level --load --script " +
                         Path("play.txt") + " --dump-state " + Path("end.json"));
  ASSERT_EQ(r.status, 0) << r.output;

  const auto picked = ReadJson("picked.json")["game"];
  EXPECT_EQ(picked["inventory"][1]["name"], "stone");  // the step, picked up on landing
  EXPECT_TRUE(picked["looseItems"].empty());
  const auto atBed = ReadJson("atBed.json")["game"];
  EXPECT_EQ(atBed["player"]["bedCol"], "bed(Clone)");
  EXPECT_EQ(atBed["panels"]["sleepButton"], true);
  EXPECT_EQ(atBed["inventory"][0]["size"], 1);  // one apple eaten
  EXPECT_EQ(atBed["player"]["health"], 80);
  const auto asleep = ReadJson("asleep.json");
  EXPECT_EQ(asleep["game"]["player"]["sleep"], true);
  EXPECT_EQ(asleep["game"]["panels"]["sleepUI"], true);

  const auto d = ReadJson("end.json");
  const auto& g = d["game"];
  EXPECT_EQ(g["dayCount"], 3);
  EXPECT_NEAR(g["time"].get<double>(), 7, 0.2);
  EXPECT_EQ(d["texts"]["DayText"], "DAY 3");
  EXPECT_EQ(d["texts"]["TimeText"], "7:00 AM");
  EXPECT_EQ(g["player"]["sleep"], false);
  const double health = g["player"]["health"].get<double>();
  EXPECT_GE(health, 80 - 21);  // one touch of the lava
  EXPECT_LE(health, 80 - 18);
  for (const auto& b : g["world"]) {
    if (b["name"] == "door(Clone)") {
      EXPECT_EQ(b["open"], false);  // shut behind the figure
    }
  }
  EXPECT_TRUE(g["notifications"].empty());
  std::vector<std::string> clips;
  for (const auto& s : d["sounds"])
    if (s["clip"] != "footstep") clips.push_back(s["clip"]);
  ASSERT_EQ(clips.size(), 6u);
  EXPECT_EQ(clips[0], "break");
  EXPECT_EQ(clips[1], "pickup");
  EXPECT_EQ(clips[2], "eat");
  EXPECT_EQ(clips[3], "door");  // open
  EXPECT_EQ(clips[4], "door");  // and shut
  EXPECT_TRUE(clips[5] == "hurt1" || clips[5] == "hurt2") << clips[5];
  bool stepped = false;
  for (const auto& s : d["sounds"]) stepped = stepped || s["clip"] == "footstep";
  EXPECT_TRUE(stepped);
  std::set<std::string> fired;
  for (const auto& t : g["player"]["animationTriggers"]) fired.insert(t["trigger"]);
  EXPECT_EQ(fired, (std::set<std::string>{"stay", "run", "jump1", "jump2", "sleep"}));
}

TEST_F(HeadlessRun, BadInputStopsWithAMessageNamingIt) {
  Write("bad.txt", "wait 0.1\n\njump high\n");
  Write("ghost.txt", "press NoSuchButton\n");
  struct Case {
    std::string args;
    std::string mentions;
  };
  const Case cases[] = {
      {"--bogus", "--bogus"},
      {"--scene Nowhere", "--scene"},
      {"--size 12", "--size"},
      {"--load", "--load"},
      {"--script " + Path("bad.txt"), "line 3"},
      {"--script " + Path("ghost.txt"), "NoSuchButton"},
      {"--content " + Path("missing"), "missing"},
      {"--ads sometimes", "--ads"},
      {"--ads simulated --ads-fail-loads -1", "--ads-fail-loads"},
  };
  for (const Case& c : cases) {
    const auto r = RunGame(Common() + " " + c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << " said: " << r.output;
  }
}

// Every number and path from outside is checked, every write is checked, and what is not ours is
// never touched: each line stops with a message naming the bad value and a non-zero exit. (A pipe
// and a file size limit stand in for devices and a full disk: a test never hands over a device.)
TEST_F(HeadlessRun, BadValuesAndFailedWritesStopWithAMessage) {
  const std::string store = "--store " + Path("s.db");
  const std::string game = "{game} --headless " + store + " --scene Level ";
  ASSERT_EQ(RunGame("store " + store + " set kept int 1").status, 0);
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  Write("earlier.json", "earlier");
  for (const char* line : {"wait nan", "wait inf", "wait 1e7", "joystick NaN NaN", "gamepad 0 nan",
                           "mouse move 2e6 0"})
    Write(std::string(line).substr(0, 4) + std::to_string(std::hash<std::string>{}(line)) + ".txt",
          std::string("wait 0.1\n") + line + "\n");
  auto script = [&](const char* line) {
    return "--script " + Path(std::string(line).substr(0, 4) +
                              std::to_string(std::hash<std::string>{}(line)) + ".txt");
  };
  fs::copy(BLOCKYARD_CONTENT_DIR, Path("huge"), fs::copy_options::recursive);
  {
    std::ifstream in(Path("huge/catalogue.json"));
    std::stringstream text;
    text << in.rdbuf();
    std::string t = text.str();
    t.replace(t.find("1.58"), 4, "1e999");
    Write("huge/catalogue.json", t);
  }
  fs::copy(BLOCKYARD_CONTENT_DIR, Path("noart"), fs::copy_options::recursive);
  Write("noart/art/items.art", "");
  fs::copy(BLOCKYARD_CONTENT_DIR, Path("nosounds"), fs::copy_options::recursive);
  fs::remove(Path("nosounds/sounds.json"));
  fs::copy(BLOCKYARD_CONTENT_DIR, Path("badlayout"), fs::copy_options::recursive);
  Write("badlayout/layout.json", "{\"Menu\": {\"PlayButton\": ");
  const struct {
    std::string command;
    std::string mentions;
  } cases[] = {
      {game + "--frame-dt NaN", "--frame-dt"},
      {game + "--seconds NaN", "--seconds"},
      {game + "--seconds inf", "--seconds"},
      {game + script("wait nan"), "line 2"},
      {game + script("wait inf"), "line 2"},
      {game + script("wait 1e7"), "line 2"},
      {game + script("joystick NaN NaN"), "line 2"},
      {game + script("gamepad 0 nan"), "line 2"},
      {game + script("mouse move 2e6 0"), "line 2"},
      {game + "--seed -1", "--seed"},
      {game + "--seed 18446744073709551616", "--seed"},
      {game + "--size ' 1280x720'", "--size"},
      {game + "--safe-area 10,0,10", "--safe-area"},
      {game + "--safe-area 10,0,10,0,5", "--safe-area"},
      {game + "--safe-area 10,-1,10,0", "--safe-area"},
      {game + "--safe-area 10,0,10,9000", "--safe-area"},
      {game + "--safe-area 10,0,,0", "--safe-area"},
      {"{game} --headless --store '' --scene Level", "--store"},
      {"{game} store --store '' list", "--store"},
      {game + "--content " + Path("huge"), "catalogue.json"},
      {game + "--content " + Path("noart"), "no sprite named"},
      {game + "--content " + Path("nosounds"), "nosounds/sounds.json: cannot read the file"},
      {game + "--content " + Path("badlayout"), "badlayout/layout.json: not valid JSON"},
      {"{game} --headless --store " + Path("folder") + " --scene Level", Path("folder")},
      {"{game} --headless --store " + Path("pipe") + " --scene Level", Path("pipe")},
      {"{game} --headless --store " + Path("none/s.db") + " --scene Level", Path("none")},
      {"{game} store --store " + Path("folder") + " list", Path("folder")},
      {game + "--seconds 0.1 --screenshot " + Path("pipe"), Path("pipe")},
      {game + "--seconds 0.1 --dump-state " + Path("folder"), Path("folder")},
      {game + "--seconds 0.1 --dump-state " + Path("none/d.json"), Path("none/d.json")},
      {"{game} store " + store + " export " + Path("pipe"), Path("pipe")},
      {"{game} store " + store + " export " + Path("s.db"), "the store itself"},
      {"{game} store " + store + " export " + Path("./s.db-wal"), "the store's write-ahead log"},
      {"{game} store " + store + " import " + Path("pipe"), Path("pipe")},
      {"{game} store " + store + " import " + Path("big.json"), "larger than 256 MB"},
      {"trap '' XFSZ; ulimit -f 200; " + game + "--seconds 0.1 --dump-state " +
           Path("earlier.json"),
       Path("earlier.json")},
  };
  // A sparse file: long to read, short on the disk.
  { std::ofstream(Path("big.json")) << "["; }
  fs::resize_file(Path("big.json"), (size_t{256} << 20) + 1);
  // Something must be writing the pipe for an import to read it.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.command);
    const bool feedsPipe = k.command.find("import " + Path("pipe")) != std::string::npos;
    const auto r =
        RunShell(feedsPipe ? "(printf '[1' > " + Path("pipe") + " &); " + k.command : k.command);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(k.mentions), std::string::npos) << r.output;
  }
  // Nothing was set aside, replaced or left half written.
  EXPECT_TRUE(fs::is_fifo(Path("pipe")));
  EXPECT_TRUE(fs::is_directory(Path("folder")));
  EXPECT_FALSE(fs::exists(Path("none")));
  std::ifstream earlier(Path("earlier.json"));
  std::string kept;
  std::getline(earlier, kept);
  EXPECT_EQ(kept, "earlier");
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  }
  EXPECT_EQ(RunGame("store " + store + " get kept").output, "1\n");
}

TEST_F(HeadlessRun, StoreToolWritesReadsExportsAndImports) {
  const std::string store = std::string("store --store ") + Path("t.db") + " ";
  ASSERT_EQ(RunGame(store + "set day int 3").status, 0);
  ASSERT_EQ(RunGame(store + "set time float 7.5").status, 0);
  ASSERT_EQ(RunGame(store + "set saveData text '0|0|0/1|1.6|0'").status, 0);
  EXPECT_EQ(RunGame(store + "get time").output, "7.5\n");
  EXPECT_EQ(RunGame(store + "list").output,
            "day\tint\t3\nsaveData\ttext\t0|0|0/1|1.6|0\ntime\tfloat\t7.5\n");
  EXPECT_NE(RunGame(store + "set day int many").status, 0);
  EXPECT_NE(RunGame(store + "get nothing").status, 0);
  ASSERT_EQ(RunGame(store + "export " + Path("backup.json")).status, 0);
  ASSERT_EQ(RunGame(store + "clear").status, 0);
  EXPECT_EQ(RunGame(store + "list").output, "");
  ASSERT_EQ(RunGame(store + "import " + Path("backup.json")).status, 0);
  EXPECT_EQ(RunGame(store + "get day").output, "3\n");
  Write("broken.json", "[{\"key\": \"day\"}]");
  const auto bad = RunGame(store + "import " + Path("broken.json"));
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.output.find("unchanged"), std::string::npos) << bad.output;
  EXPECT_EQ(RunGame(store + "get day").output, "3\n");
}

// What lies at the store's path decides: a store whose pages are damaged is set aside and the game
// plays on a fresh one; a file that is not a Blockyard store (another program's database, a text
// file) is not the game's: the game and the store tool, reads included, refuse it naming it, and
// it is never renamed or changed.
TEST_F(HeadlessRun, ADamagedStoreIsSetAsideAndAnotherProgramsFileIsLeftAlone) {
  const struct {
    const char* what;
    std::string bytes;
    bool setAside;
  } cases[] = {
      {"a store whose pages are damaged",
       std::string("SQLite format 3\0", 16) + std::string(8176, '\x33'), true},
      {"a text file", "this is not a database, but it was someone's file", false},
      {"another program's database", "", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (k.bytes.empty()) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(Path("s.db").c_str(), &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x')",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(db);
    } else {
      Write("s.db", k.bytes);
    }
    std::ifstream in(Path("s.db"), std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    auto setAside = [&] {
      for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().filename().string().rfind("s.db.damaged-", 0) == 0) return true;
      }
      return false;
    };
    if (!k.setAside) {
      for (const char* tool : {"store --store {s} list", "store --store {s} set a int 1"}) {
        std::string command = tool;
        command.replace(command.find("{s}"), 3, Path("s.db"));
        const auto t = RunGame(command);
        EXPECT_NE(t.status, 0) << tool;
        EXPECT_NE(t.output.find(Path("s.db")), std::string::npos) << t.output;
      }
    }
    const auto r = RunGame(Common() + " --scene Level --seconds 0.1");
    EXPECT_EQ(r.status == 0, k.setAside) << r.output;
    EXPECT_NE(r.output.find(Path("s.db")), std::string::npos) << r.output;
    EXPECT_EQ(setAside(), k.setAside) << r.output;
    if (!k.setAside) {
      std::ifstream after(Path("s.db"), std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), before);
      EXPECT_NE(r.output.find("not a Blockyard settings file"), std::string::npos) << r.output;
    }
  }
}

// A catalogue with one entry moved, a recipe naming one item by another's index, a sound or a
// layout entry missing or malformed stops the program before anything runs, naming the file and
// the entry.
TEST_F(HeadlessRun, ContentThatDoesNotFitTheGameStopsTheStartNamingTheFileAndTheEntry) {
  const struct {
    const char* file;
    void (*change)(nlohmann::json&);
    const char* expected;
  } cases[] = {
      {"catalogue.json",
       [](nlohmann::json& j) { std::swap(j["blocks"][40], j["blocks"][39]); },  // water first
       R"(blocks[39].name: is "water", must be "lava")"},
      {"recipes.json", [](nlohmann::json& j) { j["crafting"][8]["requires"][1]["index"] = 38; },
       R"(crafting[8] (bed): requires[1].index: 38 is the item "door", must be "wheat")"},
      {"sounds.json",
       [](nlohmann::json& j) {
         auto& list = j["sounds"];
         list.erase(
             std::remove_if(list.begin(), list.end(),
                            [](const nlohmann::json& s) { return s["name"] == "explosion"; }),
             list.end());
       },
       R"(sounds.json: no sound named "explosion" (the game plays it))"},
      {"sounds.json", [](nlohmann::json& j) { j["sounds"][0]["layers"][0]["wave"] = "sqare"; },
       R"(sounds.json: sounds[0] (place): layers[0].wave: unknown waveform "sqare")"},
      {"layout.json", [](nlohmann::json& j) { j["Level"].erase("PauseButton"); },
       "layout.json: Level.PauseButton: missing"},
      {"layout.json", [](nlohmann::json& j) { j["Menu"]["PlayButton"]["size"] = "big"; },
       "layout.json: Menu.PlayButton.size: expected two numbers"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    fs::remove_all(Path("content"));
    fs::copy(BLOCKYARD_CONTENT_DIR, Path("content"), fs::copy_options::recursive);
    const std::string file = std::string("content/") + k.file;
    std::ifstream in(Path(file));
    nlohmann::json j = nlohmann::json::parse(in);
    in.close();
    k.change(j);
    Write(file, j.dump());
    const auto r = RunGame(Common() + " --scene Level --content " + Path("content"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(k.expected), std::string::npos) << r.output;
  }
}

// A load that stops at a damaged record keeps the whole saved game in a file beside the store
// before anything is saved: the next autosave writes only what loaded, and `store import` of the
// kept file brings the rest back.
TEST_F(HeadlessRun, ADamagedSaveIsKeptWholeBeforeTheNextAutosave) {
  const std::string saveData = "0|0|0/0|1.6|0/0|x|0/9|3.2|0/0|4.8|0";  // record 2 is damaged
  std::string inventory = "apple|4|58";
  for (int k = 1; k < 29; ++k) inventory += "/|0|0";
  const nlohmann::json keys = {
      {{"key", "saveData"}, {"type", "text"}, {"value", saveData}},
      {{"key", "chestInventory0"}, {"type", "text"}, {"value", "egg|3|54/"}},
      {{"key", "saveInventory"}, {"type", "text"}, {"value", inventory}},
      {{"key", "savePlayer"}, {"type", "text"}, {"value", "0|2.4"}}};
  Write("save.json", keys.dump());
  const std::string store = " --store " + Path("s.db");
  ASSERT_EQ(RunGame("store" + store + " import " + Path("save.json")).status, 0);
  Write("play.txt", "wait 1.1\ndump " + Path("shown.json") + "\nwait 80\n");
  const auto r = RunGame("--headless" + store + " --seed 7 --scene Level --load --script " +
                         Path("play.txt") + " --dump-state " + Path("after.json"));
  ASSERT_EQ(r.status, 0) << r.output;

  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename().string().rfind("s.db.damaged-save-", 0) == 0)
      kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].filename(),
            "s.db.damaged-save-1.json");  // numbered: the same run, the same name
  const auto shown = ReadJson("shown.json")["game"];
  EXPECT_EQ(shown["loadStoppedAt"], 2);
  ASSERT_EQ(shown["notifications"].size(), 1u);
  EXPECT_EQ(shown["notifications"][0]["message"],
            "SAVED WORLD DAMAGED - KEPT IN " + kept[0].filename().string());
  // The autosave wrote what loaded; the kept file still holds everything.
  const auto after = ReadJson("after.json")["game"];
  EXPECT_EQ(after["notifications"].back()["message"], "GAME SAVED");
  EXPECT_EQ(RunGame("store" + store + " get saveData").output, "0|0|0/0|1.6|0\n");
  ASSERT_EQ(RunGame("store" + store + " import " + kept[0].string()).status, 0);
  EXPECT_EQ(RunGame("store" + store + " get saveData").output, saveData + "\n");
  EXPECT_EQ(RunGame("store" + store + " get chestInventory0").output, "egg|3|54/\n");
}

// ---------------------------------------------------------------- pause, save, leaving

// While it lives, another connection holds the store file's write lock: the game reads the
// store, and every write it tries fails after the store's wait for the lock, as on a read-only
// file (root, who runs these tests, may write any file whatever its mode).
class WriteLock {
 public:
  explicit WriteLock(const std::string& storePath) {
    EXPECT_EQ(sqlite3_open(storePath.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~WriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

std::vector<std::string> Messages(const nlohmann::json& game) {
  std::vector<std::string> out;
  for (const auto& n : game["notifications"]) out.push_back(n["message"]);
  return out;
}

// Paused by the button, by Escape or by a gamepad's Start: the clock, the health drain, the
// chickens and every other routine stand still until the pause ends.
TEST_F(HeadlessRun, PausingFreezesTheClockHealthAndEveryRoutineUntilItEnds) {
  const struct {
    const char* how;
    const char* pause;
    const char* resume;
  } cases[] = {
      {"buttons", "press PauseButton", "press BG"},
      {"keys", "key down escape\nkey up escape", "key down escape\nkey up escape"},
      {"gamepad", "gamepad start", "gamepad start"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.how);
    fs::remove(Path("s.db"));
    Write("play.txt", "wait 1.2\n" + std::string(k.pause) + "\nwait 0.1\ndump " + Path("a.json") +
                          "\nwait 20\ndump " + Path("b.json") + "\n" + k.resume + "\nwait 15\n");
    const auto r = RunGame(Common() + " --scene Level --script " + Path("play.txt") +
                           " --dump-state " + Path("c.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto a = ReadJson("a.json"), b = ReadJson("b.json"), c = ReadJson("c.json");
    EXPECT_EQ(a["speedFactor"], 0);
    EXPECT_EQ(a["game"]["panels"]["pauseUI"], true);
    EXPECT_EQ(b["gameTime"], a["gameTime"]);
    EXPECT_EQ(b["game"]["time"], a["game"]["time"]);
    EXPECT_EQ(b["texts"]["TimeText"], a["texts"]["TimeText"]);
    EXPECT_EQ(b["game"]["player"]["health"], 100);      // 21 s in, past the 15 s drain
    EXPECT_EQ(b["game"]["world"], a["game"]["world"]);  // the chickens too
    EXPECT_EQ(b["game"]["player"], a["game"]["player"]);
    EXPECT_EQ(c["speedFactor"], 1);
    EXPECT_EQ(c["game"]["panels"]["pauseUI"], false);
    EXPECT_EQ(c["game"]["player"]["health"], 99);
    EXPECT_GT(c["game"]["time"].get<double>(), a["game"]["time"].get<double>());
  }
}

// Saved by the button, changed, left through the pause panel: the menu loads the game as saved.
TEST_F(HeadlessRun, BackGoesToTheMenuAndLoadingThereReturnsTheLastSave) {
  WriteEditingSave(Path("save.json"));
  const std::string store = " --store " + Path("s.db");
  ASSERT_EQ(RunGame("store" + store + " import " + Path("save.json")).status, 0);
  Write("play.txt", "wait 1.2\npress SaveButton\nwait 0.1\ndump " + Path("saved.json") +
                        "\nclick 1.6 0\nwait 0.3\nkey down right\nwait 0.3\nkey up right\n"
                        "wait 0.3\ndump " +
                        Path("changed.json") +
                        "\npress PauseButton\nwait 0.1\npress BackButton\nwait 1.1\ndump " +
                        Path("menu.json") + "\npress LoadButton\nwait 1.5\n");
  const auto r = RunGame("--headless" + store + " --seed 7 --scene Level --load --script " +
                         Path("play.txt") + " --dump-state " + Path("loaded.json"));
  ASSERT_EQ(r.status, 0) << r.output;
  const auto saved = ReadJson("saved.json")["game"];
  const auto changed = ReadJson("changed.json")["game"];
  const auto menu = ReadJson("menu.json");
  const auto loaded = ReadJson("loaded.json");
  EXPECT_EQ(Messages(saved), std::vector<std::string>{"GAME SAVED"});
  ASSERT_NE(changed["world"], saved["world"]);
  ASSERT_GT(std::fabs(changed["player"]["x"].get<double>() - saved["player"]["x"].get<double>()),
            1);
  EXPECT_EQ(menu["scene"], "Menu");
  EXPECT_EQ(menu["speedFactor"], 1);
  EXPECT_EQ(loaded["scene"], "Level");
  EXPECT_EQ(loaded["game"]["world"], saved["world"]);
  EXPECT_EQ(loaded["game"]["inventory"], saved["inventory"]);
  EXPECT_NEAR(loaded["game"]["player"]["x"].get<double>(), saved["player"]["x"].get<double>(),
              0.01);
  EXPECT_NEAR(loaded["game"]["player"]["y"].get<double>(), saved["player"]["y"].get<double>(),
              0.05);
}

TEST_F(HeadlessRun, TheSaveButtonSaysGameSavedOnlyForASaveThatReachedTheStore) {
  const struct {
    const char* what;
    bool readOnly, dies;
    std::vector<std::string> messages;
  } cases[] = {
      {"playing", false, false, {"GAME SAVED"}},
      {"read-only store", true, false, {"GAME NOT SAVED"}},
      {"pressed 0.3 s after dying", false, true, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove(Path("s.db"));
    const std::string store = " --store " + Path("s.db");
    ASSERT_EQ(RunGame("store" + store + " set globalAutoSave int 1").status, 0);
    std::string args = "--headless" + store + " --seed 7 --scene Level";
    if (k.dies) {
      // Health 1: the drain at 15 s ends the game.
      WriteEditingSave(Path("save.json"), 1);
      ASSERT_EQ(RunGame("store" + store + " import " + Path("save.json")).status, 0);
      args += " --load";
    }
    Write("play.txt",
          std::string(k.dies ? "wait 15.3" : "wait 1.2") + "\npress SaveButton\nwait 1\n");
    RunResult r;
    {
      std::optional<WriteLock> lock;
      if (k.readOnly) lock.emplace(Path("s.db"));
      r = RunGame(args + " --script " + Path("play.txt") + " --dump-state " + Path("d.json"));
    }
    ASSERT_EQ(r.status, 0) << r.output;
    const auto d = ReadJson("d.json");
    EXPECT_EQ(Messages(d["game"]), k.messages);
    const bool written = !k.readOnly && !k.dies;
    EXPECT_EQ(RunGame("store" + store + " get saveData").status == 0, written);
    if (!k.messages.empty()) {
      EXPECT_EQ(d["texts"]["ErrorNotificationText"], k.messages.back());
    }
    if (k.dies) {
      EXPECT_EQ(d["game"]["globalFinish"], true);
      EXPECT_EQ(d["game"]["panels"]["gameEndUI"], true);
    }
  }
}

// Closing the window or going to the background in a "Level" saves first when autosave is on.
TEST_F(HeadlessRun, ClosingOrGoingToTheBackgroundSavesFirstOnlyWithAutosaveOn) {
  const struct {
    const char* event;
    int autoSave;
    bool saves, endsRun;
  } cases[] = {
      {"window close", 1, true, true},
      {"app background", 1, true, false},
      {"window close", 0, false, true},
      {"app background", 0, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.event << ", autosave " << k.autoSave);
    fs::remove(Path("s.db"));
    const std::string store = " --store " + Path("s.db");
    ASSERT_EQ(
        RunGame("store" + store + " set globalAutoSave int " + std::to_string(k.autoSave)).status,
        0);
    Write("play.txt", "wait 1.2\n" + std::string(k.event) + "\nwait 1\n");
    const auto r = RunGame("--headless" + store + " --seed 7 --scene Level --script " +
                           Path("play.txt") + " --dump-state " + Path("d.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto d = ReadJson("d.json");
    EXPECT_EQ(RunGame("store" + store + " get saveData").status == 0, k.saves);
    EXPECT_EQ(Messages(d["game"]),
              k.saves ? std::vector<std::string>{"GAME SAVED"} : std::vector<std::string>{});
    EXPECT_EQ(d["frame"], k.endsRun ? 73 : 133);  // the close ends the run in its frame
    // The process ends without freeing its world, but only after closing the store: the log is
    // folded back into the file and the lock let go.
    EXPECT_FALSE(fs::exists(Path("s.db-wal")));
    EXPECT_FALSE(fs::exists(Path("s.db.lock")));
  }
}

// SIGTERM ends a headless run as a closed window does: saved first, the dump still written.
TEST_F(HeadlessRun, SigtermSavesFirstWithAutosaveOn) {
  const std::string store = " --store " + Path("s.db");
  ASSERT_EQ(RunGame("store" + store + " set globalAutoSave int 1").status, 0);
  // Paused, so no autosave can come first; the run would last for days.
  Write("play.txt",
        "wait 1.2\npress PauseButton\nwait 0.1\ndump " + Path("ready.json") + "\nwait 1e6\n");
  const std::string game = std::string(BLOCKYARD_BINARY) + " --headless" + store +
                           " --seed 7 --scene Level --script " + Path("play.txt") +
                           " --dump-state " + Path("d.json");
  const std::string ready = Path("ready.json");
  const std::string cmd = "sh -c '" + game + " & pid=$!; i=0; while [ ! -s " + ready +
                          " ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; "
                          "kill -TERM $pid; wait $pid' 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buf{};
  std::string output;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
  const int raw = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(raw)) << output;
  EXPECT_EQ(WEXITSTATUS(raw), 0) << output;
  EXPECT_EQ(RunGame("store" + store + " get saveData").status, 0);
  EXPECT_EQ(Messages(ReadJson("d.json")["game"]), std::vector<std::string>{"GAME SAVED"});
}

// ---------------------------------------------------------------- ads

std::string AdsArgs() {
  return " --platform android --ads simulated";
}

// The interstitials drawn (the kinds and scenes of the ads shown so far).
std::vector<std::string> AdsShown(const nlohmann::json& dump) {
  std::vector<std::string> out;
  for (const auto& s : dump["ads"]["shown"])
    out.push_back(s["kind"].get<std::string>() + " in " + s["scene"].get<std::string>());
  return out;
}

TEST_F(HeadlessRun, SimulatedAdsShowTheBannerOnTheMenuAndNotInPlay) {
  Write("menu.txt", "wait 1.5\ndump " + Path("menu.json") + "\npress PlayButton\nwait 0.5\ndump " +
                        Path("ad.json") + "\npress AdCloseButton\nwait 1.5\ndump " +
                        Path("level.json") + "\n");
  const auto r = RunGame(Common() + AdsArgs() + " --script " + Path("menu.txt"));
  ASSERT_EQ(r.status, 0) << r.output;
  const auto menu = ReadJson("menu.json"), ad = ReadJson("ad.json"), level = ReadJson("level.json");
  EXPECT_EQ(menu["ads"]["banner"]["shown"], true);
  EXPECT_EQ(menu["texts"]["AdBannerText"], "SIMULATED BANNER AD");
  // Play offers an interstitial: it covers "Level" as it starts, and closes with its button.
  EXPECT_EQ(ad["scene"], "Level");
  EXPECT_EQ(AdsShown(ad), std::vector<std::string>{"interstitial in Menu"});
  EXPECT_EQ(ad["texts"]["AdCountdown"], "AD ENDS IN 5");
  EXPECT_EQ(level["scene"], "Level");
  EXPECT_FALSE(level["texts"].contains("AdCountdown"));
  EXPECT_EQ(level["ads"]["banner"]["shown"], false);
  EXPECT_FALSE(level["texts"].contains("AdBannerText"));
  EXPECT_EQ(level["ads"]["timer"], true);  // the buttons' interstitial leaves the timer alone
}

// Four openings and closings of the long page within 40 s show one interstitial; the first after
// 45 s shows the next. The same run twice gives the same dump.
TEST_F(HeadlessRun, OpeningAndClosingTheLongPageFourTimesWithin40sShowsOneInterstitial) {
  std::string play =
      "wait 1.5\npress MoreItemButton\nwait 0.5\npress AdCloseButton\nwait 0.5\n"
      "press MoreItemButton\nwait 3\n";
  for (int i = 0; i < 3; ++i)
    play += "press MoreItemButton\nwait 1\npress MoreItemButton\nwait 1\n";
  play += "dump " + Path("a.json") + "\nwait 36\npress MoreItemButton\nwait 0.5\n";
  Write("play.txt", play);
  for (const char* run : {"first", "second"}) {
    const auto r = RunGame(Common() + AdsArgs() + " --scene Level --script " + Path("play.txt") +
                           " --dump-state " + Path(std::string(run) + ".json"));
    ASSERT_EQ(r.status, 0) << r.output;
  }
  const auto a = ReadJson("a.json"), b = ReadJson("first.json");
  EXPECT_LT(a["realTime"].get<double>(), 40);
  EXPECT_EQ(AdsShown(a), std::vector<std::string>{"interstitial in Level"});
  EXPECT_EQ(a["ads"]["units"]["interstitial"]["state"], "loaded");  // ready, held back by the wait
  EXPECT_EQ(a["ads"]["timer"], false);
  EXPECT_EQ(a["game"]["panels"]["longInventory"], false);
  EXPECT_EQ(AdsShown(b).size(), 2u);
  EXPECT_EQ(b, ReadJson("second.json"));
}

// Dying with health 1 at the 15 s drain. The first two rewarded loads fail, so the ad loads at
// 18 s (retries after 5 and 10 s): only then does the revive button show. Watched to the end, it
// revives and saves; closed early, nothing happens.
TEST_F(HeadlessRun, AWatchedRewardedAdRevivesAndSavesAndOneClosedEarlyGivesNothing) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "closed early");
    fs::remove(Path("s.db"));
    const std::string store = " --store " + Path("s.db");
    WriteEditingSave(Path("save.json"), 1);
    ASSERT_EQ(RunGame("store" + store + " import " + Path("save.json")).status, 0);
    Write("play.txt", "wait 16.5\ndump " + Path("before.json") + "\nwait 2.5\ndump " +
                          Path("ready.json") + "\npress WatchAdButton\n" +
                          (watched ? "wait 5.5\n" : "wait 1\npress AdCloseButton\nwait 1\n"));
    const auto r = RunGame("--headless" + store + " --seed 7 --scene Level --load" + AdsArgs() +
                           " --ads-fail-loads 2 --script " + Path("play.txt") + " --dump-state " +
                           Path("d.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto before = ReadJson("before.json"), ready = ReadJson("ready.json"),
               d = ReadJson("d.json");
    EXPECT_EQ(before["game"]["globalFinish"], true);
    EXPECT_EQ(before["game"]["panels"]["gameEndUI"], true);
    EXPECT_EQ(before["game"]["panels"]["reviveButton"], false);
    EXPECT_EQ(before["ads"]["units"]["rewarded"]["state"], "failed");
    EXPECT_EQ(ready["game"]["panels"]["reviveButton"], true);
    EXPECT_EQ(ready["ads"]["rewardedLoaded"], true);
    EXPECT_EQ(AdsShown(d), std::vector<std::string>{"rewarded in Level"});
    const auto& g = d["game"];
    const auto savedPlayer = RunGame("store" + store + " get savePlayer");
    if (watched) {
      EXPECT_EQ(g["globalFinish"], false);
      EXPECT_EQ(g["panels"]["gameEndUI"], false);
      EXPECT_EQ(g["panels"]["reviveButton"], false);
      EXPECT_EQ(g["player"]["active"], true);
      EXPECT_EQ(g["player"]["health"], 100);
      EXPECT_EQ(d["ads"]["rewardedLoaded"], false);
      // The revive button's press armed the block cursor; its release, under the ad, disarmed it.
      EXPECT_EQ(g["cursor"]["follow"], false);
      // Set down 2 units above the clear block nearest to where it died (the grass under it at
      // 0, 0), and saved there.
      EXPECT_EQ(savedPlayer.status, 0);
      EXPECT_EQ(savedPlayer.output, "0|2\n");
      EXPECT_EQ(RunGame("store" + store + " get playerHealth").output, "100\n");
      EXPECT_EQ(RunGame("store" + store + " get saveData").status, 0);
    } else {
      EXPECT_EQ(g["globalFinish"], true);
      EXPECT_EQ(g["panels"]["gameEndUI"], true);
      EXPECT_EQ(g["player"]["active"], false);
      EXPECT_TRUE(d["ads"]["rewards"].empty());
      EXPECT_EQ(RunGame("store" + store + " get saveData").status == 0, false);
      EXPECT_NE(savedPlayer.status, 0);
    }
  }
}

// Without ads (desktop, or a phone whose SDK has none) every button still does its own work.
TEST_F(HeadlessRun, WithoutAdsEveryButtonStillDoesItsOwnWork) {
  for (const char* setup : {"--platform desktop --ads simulated", "--platform android --ads none",
                            "--platform desktop"}) {
    SCOPED_TRACE(setup);
    fs::remove(Path("s.db"));
    Write("play.txt",
          "wait 1.2\npress PlayButton\nwait 1.2\npress MoreItemButton\nwait 0.2\ndump " +
              Path("a.json") +
              "\npress MoreItemButton\nwait 0.2\npress PauseButton\n"
              "wait 0.2\ndump " +
              Path("b.json") + "\npress BG\nwait 0.2\npress SaveButton\nwait 0.3\ndump " +
              Path("c.json") +
              "\npress PauseButton\nwait 0.2\npress BackButton\n"
              "wait 1.2\npress LoadButton\nwait 1.2\n");
    const auto r = RunGame(Common() + " " + setup + " --script " + Path("play.txt") +
                           " --dump-state " + Path("d.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto a = ReadJson("a.json"), b = ReadJson("b.json"), c = ReadJson("c.json"),
               d = ReadJson("d.json");
    EXPECT_EQ(a["scene"], "Level");
    EXPECT_EQ(a["game"]["panels"]["longInventory"], true);
    EXPECT_EQ(b["game"]["panels"]["longInventory"], false);
    EXPECT_EQ(b["game"]["panels"]["pauseUI"], true);
    EXPECT_EQ(b["speedFactor"], 0);
    EXPECT_EQ(c["game"]["panels"]["pauseUI"], false);
    EXPECT_EQ(Messages(c["game"]), std::vector<std::string>{"GAME SAVED"});
    EXPECT_EQ(d["scene"], "Level");
    EXPECT_EQ(d["game"]["globalLoaded"], true);
    EXPECT_TRUE(d["ads"]["shown"].empty());
    EXPECT_EQ(d["ads"]["banner"]["exists"],
              std::string(setup).find("android") != std::string::npos);
  }
}

}  // namespace
