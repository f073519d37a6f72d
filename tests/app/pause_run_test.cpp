// The pause and the ads from outside, in headless scripted runs of a saved game: what input does
// while the pause panel or an ad is up, and what the game does meanwhile.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/saved_game_run.h"

namespace {

struct PauseRun : SavedGameRun {
  PauseRun() { prefix_ = "pause-run-"; }
  // Animation triggers of the figure named `name` fired at or after `frame`.
  static int TriggersSince(const nlohmann::json& dump, const std::string& name, int frame) {
    int n = 0;
    for (const auto& t : dump["game"]["player"]["animationTriggers"])
      n += t["name"] == name && t["frame"].get<int>() >= frame ? 1 : 0;
    return n;
  }
  static int SoundsSince(const nlohmann::json& dump, const std::string& clip, int frame) {
    int n = 0;
    for (const auto& s : dump["sounds"])
      n += s["clip"] == clip && s["frame"].get<int>() >= frame ? 1 : 0;
    return n;
  }
};

// Paused with Escape, the player presses a game key (or pushes the stick) and lets go before the
// panel goes: nothing happens then, nor when the game plays on. Before, a jump pressed while
// paused jumped on resume, D dropped an egg at once, and a walk key or the stick fired the run
// animation and started the footsteps.
TEST_F(PauseRun, WhilePausedGameInputDoesNothingAndIsNotKeptForLater) {
  const struct {
    const char* what;
    const char* input;  // given and ended while paused
  } cases[] = {
      {"space", "key down space\nwait 0.2\nkey up space"},
      {"up", "key down up\nwait 0.2\nkey up up"},
      {"the gamepad's jump", "gamepad jump"},
      {"d", "key down d\nwait 0.2\nkey up d"},
      {"a walk key", "key down right\nwait 0.5\nkey up right"},
      {"the stick", "gamepad 1 0\nwait 0.5\ngamepad 0 0"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ImportSave(6, "", 0, 2.4f, "egg|5|54");
    ASSERT_TRUE(Play("wait 1.2\nkey down escape\nkey up escape\nwait 0.2\ndump " +
                     Path("paused.json") + "\n" + k.input + "\nwait 0.3\ndump " +
                     Path("before.json") + "\nkey down escape\nkey up escape\nwait 1\n"));
    const auto paused = ReadJson("paused.json");
    const auto before = ReadJson("before.json");
    const auto end = ReadJson("end.json");
    ASSERT_EQ(paused["game"]["panels"]["pauseUI"], true);
    ASSERT_EQ(before["game"]["panels"]["pauseUI"], true);
    EXPECT_EQ(end["game"]["panels"]["pauseUI"], false);
    const int since = paused["frame"].get<int>();
    for (const auto* d : {&before, &end}) {
      EXPECT_TRUE((*d)["game"]["looseItems"].empty());
      EXPECT_EQ((*d)["game"]["inventory"][0]["size"], 5);
      EXPECT_NEAR((*d)["game"]["player"]["x"].get<float>(), 0, 0.01f);
      EXPECT_NEAR((*d)["game"]["player"]["y"].get<float>(), 2.3f, 0.01f);
      EXPECT_EQ((*d)["game"]["player"]["move"], false);
      EXPECT_EQ(TriggersSince(*d, "run", since), 0);
      EXPECT_EQ(TriggersSince(*d, "jump1", since), 0);
      EXPECT_EQ(SoundsSince(*d, "footstep", since), 0);
    }
  }
}

}  // namespace
