// The desktop's genre controls from outside, in a headless scripted run of a saved game: WASD and
// Q, the mouse wheel along the short bar, and the right button that only places.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/saved_game_run.h"

namespace {

struct DesktopControlsRun : SavedGameRun {
  DesktopControlsRun() { prefix_ = "desktop-controls-run-"; }
  static nlohmann::json DoorAt(const nlohmann::json& dump, float x) {
    for (const auto& rec : Named(dump, "door(Clone)"))
      if (std::fabs(rec["x"].get<float>() - x) < 0.01f) return rec;
    return {};
  }
};

// The figure stands at (0, 2.3) on a row of grass with a stone block right of it, a closed door
// beyond and five grass in hand. Right clicks: the stone stays, the empty cell gets a grass
// block, the door opens and then shuts; a left click still breaks the stone. The wheel steps to
// slot 2, back round to slot 5 and to slot 0; D and A walk, W jumps, Q drops one grass.
TEST_F(DesktopControlsRun, WasdTheWheelAndTheRightButtonPlayAsTheControlsTableSays) {
  ImportSave(8, "6|1.6|1.6/38|3.2|1.6", 0, 2.4f, "grass|5|0");
  ASSERT_TRUE(
      Play("wait 1.2\nclick right 1.6 1.6\nwait 0.1\nclick right -1.6 1.6\nwait 0.1\n"
           "click right 3.2 1.6\nwait 0.1\ndump " +
           Path("right.json") + "\nclick right 3.2 1.6\nwait 0.1\nwheel down 2\nwait 0.1\n" +
           "dump " + Path("wheel2.json") + "\nwheel up 3\nwait 0.1\ndump " + Path("wheel5.json") +
           "\nwheel down\nwait 0.1\ndump " + Path("door.json") +
           "\nclick 1.6 1.6\nwait 0.5\nkey down q\nkey up q\nwait 0.1\ndump " + Path("q.json") +
           "\nkey down d\nwait 0.4\nkey up d\nwait 0.5\ndump " + Path("d.json") +
           "\nkey down a\nwait 0.8\nkey up a\nwait 0.5\ndump " + Path("a.json") +
           "\nkey down w\nkey up w\nwait 0.15\n"));
  const auto right = ReadJson("right.json"), door = ReadJson("door.json");
  EXPECT_TRUE(Has(right, "stone(Clone)", 1.6f, 1.6f));
  EXPECT_TRUE(Has(right, "grass(Clone)", -1.6f, 1.6f));
  EXPECT_TRUE(right["game"]["looseItems"].empty());
  EXPECT_EQ(right["game"]["inventory"][0]["size"], 4);
  EXPECT_EQ(DoorAt(right, 3.2f)["open"], true);
  EXPECT_EQ(DoorAt(door, 3.2f)["open"], false);
  EXPECT_EQ(ReadJson("wheel2.json")["game"]["globalInvSelect"], 2);
  EXPECT_EQ(ReadJson("wheel5.json")["game"]["globalInvSelect"], 5);
  EXPECT_EQ(door["game"]["globalInvSelect"], 0);

  const auto q = ReadJson("q.json"), d = ReadJson("d.json"), a = ReadJson("a.json");
  const auto end = ReadJson("end.json");
  EXPECT_FALSE(Has(q, "stone(Clone)", 1.6f, 1.6f));  // the left click broke it
  EXPECT_EQ(q["game"]["inventory"][0]["size"], 3);
  int grass = 0;
  for (const auto& item : q["game"]["looseItems"]) grass += item["itemName"] == "grass" ? 1 : 0;
  EXPECT_EQ(grass, 1);
  const float x0 = q["game"]["player"]["x"].get<float>();
  EXPECT_GT(d["game"]["player"]["x"].get<float>(), x0 + 1);
  EXPECT_LT(a["game"]["player"]["x"].get<float>(), d["game"]["player"]["x"].get<float>() - 2);
  EXPECT_EQ(a["game"]["player"]["move"], false);
  EXPECT_GT(end["game"]["player"]["y"].get<float>(), a["game"]["player"]["y"].get<float>() + 0.5f);
}

// Full screen is a setting of the store: F11 (in a window) writes it, a save keeps it, the next
// start comes up in full screen (so F11 there goes back to the window), and a headless run, which
// has no window, leaves the store as it found it. SDL's dummy video driver gives the window.
TEST_F(DesktopControlsRun, FullScreenIsRememberedInTheStoreThroughASaveAndTheNextStart) {
  ImportSave(4, "", 0, 2.4f);
  auto windowed = [this](const std::string& script) {
    Write("play.txt", script);
    return RunShell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy {game} --store " + Path("s.db") +
                    " --scene Level --load --script " + Path("play.txt"));
  };
  const std::string toggle = "wait 0.3\nkey down f11\nkey up f11\nwait 0.2\n";
  const auto first = windowed(toggle + "press SaveButton\nwait 0.5\nwindow close\n");
  if (first.output.find("cannot open a window") != std::string::npos ||
      first.output.find("cannot start the window system") != std::string::npos) {
    GTEST_SKIP() << first.output;
  }
  ASSERT_EQ(first.status, 0) << first.output;
  auto store = Store();
  EXPECT_EQ(store["globalFullscreen"], 1);
  EXPECT_TRUE(store.count("saveData"));  // the save's DeleteAll kept the setting

  const auto second = windowed(toggle + "window close\n");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(Store()["globalFullscreen"], 0);

  ImportSave(4, "", 0, 2.4f);  // a store that has never seen the setting
  ASSERT_TRUE(Play(toggle));
  EXPECT_FALSE(Store().count("globalFullscreen"));
}

}  // namespace
