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
      n += t.at("trigger") == name && t.at("frame").get<int>() >= frame ? 1 : 0;
    return n;
  }
  static int SoundsSince(const nlohmann::json& dump, const std::string& clip, int frame) {
    int n = 0;
    for (const auto& s : dump["sounds"])
      n += s.at("clip") == clip && s.at("frame").get<int>() >= frame ? 1 : 0;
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
      {"w", "key down w\nwait 0.2\nkey up w"},
      {"q", "key down q\nwait 0.2\nkey up q"},
      {"a walk key", "key down right\nwait 0.5\nkey up right"},
      {"a", "key down a\nwait 0.5\nkey up a"},
      {"d", "key down d\nwait 0.5\nkey up d"},
      {"the wheel", "wheel down\nwait 0.2\nwheel up 2"},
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
      EXPECT_EQ((*d)["game"]["globalInvSelect"], 0);  // the wheel moved nothing
    }
  }
}

}  // namespace

// An interstitial over the game, shown by the more button 1.5 s in, watched to its end (5 s): the
// game stands still under it, as a phone app does. Game time, the clock, the health drain and the
// chickens wait for the 5 s it covers the screen, and go on afterwards. Before, game time and
// the clock went on (12.0 to 12.18) while the input was taken.
TEST_F(PauseRun, TheGameStandsStillWhileAnAdCoversIt) {
  ImportSave(12, "-1|4.8|1.6/-1|-4.8|1.6", 0, 2.4f);
  ASSERT_TRUE(Play("wait 1.5\ndump " + Path("a.json") + "\npress MoreItemButton\nwait 0.1\ndump " +
                       Path("up.json") + "\nwait 2\ndump " + Path("b.json") + "\nwait 3.5\ndump " +
                       Path("c.json") + "\nwait 11\ndump " + Path("d.json") + "\nwait 3\n",
                   "end.json", " --platform android --ads simulated"));
  const auto a = ReadJson("a.json"), up = ReadJson("up.json"), b = ReadJson("b.json"),
             c = ReadJson("c.json"), d = ReadJson("d.json"), end = ReadJson("end.json");
  // The ad's countdown shows while it covers the screen.
  ASSERT_EQ(b["ads"]["shown"].size(), 1u);
  ASSERT_TRUE(b["texts"].contains("AdCountdown"));
  ASSERT_FALSE(c["texts"].contains("AdCountdown"));
  // The frames the game stood still: the ad's 5 s, to a frame.
  const auto stood = [&a](const nlohmann::json& d) {
    return (d["realTime"].get<double>() - a["realTime"].get<double>()) -
           (d["gameTime"].get<double>() - a["gameTime"].get<double>());
  };
  // From the frame after the press (the ad comes at its release), 2 s under the ad.
  EXPECT_NEAR(up["gameTime"].get<double>(), a["gameTime"].get<double>(), 2.5 / 60);
  EXPECT_EQ(b["gameTime"], up["gameTime"]);
  EXPECT_EQ(b["game"]["time"], up["game"]["time"]);
  EXPECT_EQ(b["game"]["world"], up["game"]["world"]);  // the chickens stand still too
  EXPECT_NEAR(stood(c), 5, 1.5 / 60);
  EXPECT_GT(c["game"]["time"].get<double>(), a["game"]["time"].get<double>());
  // The drain, due 15 s of play in, comes 5 s late: not yet 18 s in, by 21 s.
  EXPECT_EQ(d["game"]["player"]["health"], 100);
  EXPECT_EQ(end["game"]["player"]["health"], 99);
  EXPECT_NEAR(stood(end), 5, 1.5 / 60);
}

// The app going to the background, coming back, and a page that cannot be seen (a phone held
// upright) pause the game as its pause button would: the panel shows and time stands still until
// the player plays on. During the loading cover the button cannot be tapped, so nothing pauses.
// Before, the game ran on unseen and came back running.
TEST_F(PauseRun, LeavingTheScreenPausesAsThePauseButtonWould) {
  const struct {
    const char* event;
    const char* before;  // how long the level has run when it comes
    bool pauses;
  } cases[] = {
      {"app background", "1.2", true}, {"app foreground", "1.2", true},  {"app pause", "1.2", true},
      {"app pause", "0.3", false},     {"app background", "0.3", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.event) + " after " + k.before + " s");
    ImportSave(6, "", 0, 2.4f);
    const std::string resume = k.pauses ? "press BG\n" : "";
    ASSERT_TRUE(Play("wait " + std::string(k.before) + "\n" + k.event + "\nwait 0.1\ndump " +
                     Path("a.json") + "\nwait 1\ndump " + Path("b.json") + "\n" + resume +
                     "wait 0.5\n"));
    const auto a = ReadJson("a.json"), b = ReadJson("b.json"), end = ReadJson("end.json");
    EXPECT_EQ(a["game"]["panels"]["pauseUI"], k.pauses);
    EXPECT_EQ(a["gameTime"] == b["gameTime"], k.pauses);
    // A tap outside the panel plays on, as after the pause button.
    EXPECT_EQ(end["game"]["panels"]["pauseUI"], false);
    EXPECT_GT(end["gameTime"].get<double>(), b["gameTime"].get<double>());
  }
}

// On a phone with ads, the pause button offers an interstitial: a pause for leaving the screen
// offers the very same and shows the same panels (a tap takes two frames more to land).
TEST_F(PauseRun, APauseForLeavingTheScreenOffersTheAdThePauseButtonWould) {
  nlohmann::json runs[2];
  const char* ways[] = {"press PauseButton", "app pause"};
  for (int i = 0; i < 2; ++i) {
    ImportSave(6, "", 0, 2.4f);
    ASSERT_TRUE(Play(std::string("wait 40\n") + ways[i] + "\nwait 0.5\n", "end.json",
                     " --platform android --ads simulated"));
    runs[i] = ReadJson("end.json");
  }
  ASSERT_FALSE(runs[0]["ads"]["shown"].empty());  // else the comparison proves little
  for (auto& run : runs) {
    for (auto& shown : run["ads"]["shown"]) shown.erase("frame");
  }
  EXPECT_EQ(runs[1]["ads"], runs[0]["ads"]);
  EXPECT_EQ(runs[1]["game"]["panels"], runs[0]["game"]["panels"]);
}
