// The game's end from outside, in headless scripted runs of a saved game: the game-end screen and
// its buttons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/saved_game_run.h"

namespace {

struct GameEndRun : SavedGameRun {
  GameEndRun() { prefix_ = "game-end-run-"; }
};

// Health 1 runs out at the drain 15 s in; the game-end screen shows 0.7 s later, at 15.7 s. A
// click there in its first half second, or a press that began then and is released later, does
// nothing: the player sees the score. Before, a click meant for the world 0.05 s after the screen
// came went to the menu.
TEST_F(GameEndRun, TheGameEndScreenIgnoresPressesForItsFirstHalfSecond) {
  ImportSave(3, "", 0, 2.4f, "|0|0", 1);
  ASSERT_TRUE(Play("wait 15.75\npress NextButton\nwait 0.1\ndump " + Path("a.json") +
                   "\nhold NextButton\nwait 0.4\nrelease NextButton\nwait 0.1\ndump " +
                   Path("b.json") + "\npress NextButton\nwait 0.2\n"));
  for (const char* early : {"a.json", "b.json"}) {
    SCOPED_TRACE(early);
    const auto d = ReadJson(early);
    EXPECT_EQ(d["scene"], "Level");
    EXPECT_EQ(d["game"]["globalFinish"], true);
    EXPECT_EQ(d["game"]["panels"]["gameEndUI"], true);
  }
  EXPECT_EQ(ReadJson("end.json")["scene"], "Menu");  // a press 0.85 s after it came
}

}  // namespace
