// The game's end from outside, in headless scripted runs of a saved game: the game-end screen and
// its buttons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/saved_game_run.h"

namespace {

struct GameEndRun : SavedGameRun {
  GameEndRun() { prefix_ = "game-end-run-"; }
  static constexpr const char* kPhoneAds = " --platform android --ads simulated";
  // Health 1 on a row of grass from -19.2 to 19.2, the figure standing at (x, 2.4): it dies at
  // the drain 15 s in, the screen with REVIVE (a rewarded ad has loaded by then) comes at 15.7 s,
  // and the ad pressed at 16.5 s is watched to its end (5 s).
  bool DieAndWatchTheRevivingAd(float x, const std::string& after) {
    ImportSave(12, "", x, 2.4f, "|0|0", 1);
    return Play(
        "wait 16.5\npress WatchAdButton\nwait 5.2\ndump " + Path("revived.json") + "\n" + after,
        "end.json", kPhoneAds);
  }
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

// Revived by a watched rewarded ad, the figure stands above the clear block nearest to where it
// died (the grass under it at x 8), and the game is saved there. Before, it was set down above
// the first clear block of the world's list, at its far left edge (-19.2).
TEST_F(GameEndRun, TheReviveSetsTheFigureDownAboveTheClearBlockNearestToWhereItDied) {
  ASSERT_TRUE(DieAndWatchTheRevivingAd(8, ""));
  const auto revived = ReadJson("revived.json")["game"];
  ASSERT_EQ(revived["globalFinish"], false);
  ASSERT_EQ(revived["player"]["active"], true);
  EXPECT_NEAR(revived["player"]["x"].get<float>(), 8, 0.01f);
  EXPECT_NEAR(revived["player"]["y"].get<float>(), 2.3f, 0.05f);  // set down at 2, landed
  EXPECT_EQ(Store()["savePlayer"], "8|2");
}

// The revive starts none of the figure's timed routines anew: the health drain, ended when the
// figure was hidden at the game's end, stays stopped (full health 15 s of play after the revive,
// where a running drain would have taken a point; the ad's own 5 s do not count).
TEST_F(GameEndRun, AfterAReviveTheHealthDrainStaysStopped) {
  ASSERT_TRUE(DieAndWatchTheRevivingAd(0, "wait 14.2\ndump " + Path("a.json") + "\nwait 1\n"));
  const auto revived = ReadJson("revived.json")["game"];
  ASSERT_EQ(revived["globalFinish"], false);
  EXPECT_EQ(revived["player"]["health"], 100);
  EXPECT_EQ(ReadJson("a.json")["game"]["player"]["health"], 100);    // 14.4 s after the revive
  EXPECT_EQ(ReadJson("end.json")["game"]["player"]["health"], 100);  // 15.4 s after
}

// A rewarded ad closed early gives nothing, and REVIVE goes with it: it shows only while an ad is
// ready, so again once the next ad has loaded (asked for 2 s of play after the show, ready a
// second later). Before, it stayed on screen doing nothing for those 3 s.
TEST_F(GameEndRun, ReviveShowsOnlyWhileARewardedAdIsReady) {
  ImportSave(12, "", 0, 2.4f, "|0|0", 1);
  ASSERT_TRUE(Play("wait 16.5\ndump " + Path("ready.json") +
                       "\npress WatchAdButton\nwait 1\npress AdCloseButton\nwait 0.1\ndump " +
                       Path("closed.json") + "\nwait 2.5\ndump " + Path("loading.json") +
                       "\nwait 1\n",
                   "end.json", kPhoneAds));
  const auto ready = ReadJson("ready.json")["game"], closed = ReadJson("closed.json"),
             loading = ReadJson("loading.json"), end = ReadJson("end.json");
  EXPECT_EQ(ready["panels"]["reviveButton"], true);
  EXPECT_TRUE(closed["ads"]["rewards"].empty());
  for (const auto* d : {&closed, &loading}) {
    EXPECT_EQ((*d)["game"]["globalFinish"], true);
    EXPECT_EQ((*d)["game"]["panels"]["gameEndUI"], true);
    EXPECT_EQ((*d)["game"]["panels"]["reviveButton"], false);
    EXPECT_EQ((*d)["ads"]["rewardedLoaded"], false);
  }
  EXPECT_EQ(end["game"]["panels"]["reviveButton"], true);
  EXPECT_EQ(end["ads"]["rewardedLoaded"], true);
}
