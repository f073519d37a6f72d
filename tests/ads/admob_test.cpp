// The ads controller in the real scenes, against an SDK the test drives by hand: one instance for
// the run, the banner per scene, the interstitial's 45-second wait, retries of failed loads, the
// revive button and the reward's revive.
#include "ads/admob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/layout.h"
#include "fake_ads_sdk.h"
#include "platform/objects/input.h"
#include "platform/ui/ui.h"
#include "support/real_level_fixture.h"

namespace {

struct AdsFixture : RealLevelFixture {
  FakeAdsSdk* sdk = nullptr;

  explicit AdsFixture(const std::string& platform = "android") : RealLevelFixture(platform) {
    auto fake = std::make_unique<FakeAdsSdk>(*engine);
    sdk = fake.get();
    engine->SetAds(std::move(fake));
  }
  Admob& ads() const {
    Admob* a = Admob::Find(*engine);
    EXPECT_NE(a, nullptr);
    return *a;
  }
  FakeAdsSdk::Unit& unit(const std::string& kind) const {
    FakeAdsSdk::Unit* u = sdk->Live(kind);
    EXPECT_NE(u, nullptr) << kind;
    return *u;
  }
  // Runs frames of `dt` until `done` or `seconds` of game time have passed.
  template <class F>
  void RunUntil(F done, double seconds, double dt = 0.05) {
    const double end = engine->time() + seconds;
    while (!done() && engine->time() < end) engine->Frame(dt);
  }
  Object* reviveButton() const { return c->gameEndUI->child(layout::game_end::kReviveButton); }
  bool Saved() const { return !store->GetString("saveData", "").empty(); }
};

TEST(Admob, OneInstanceLivesForTheWholeRunAndMakesItsUnitsOnce) {
  AdsFixture f;
  f.Load("Menu");
  f.Frames(2);
  Admob* first = &f.ads();
  EXPECT_EQ(f.state.ads.get(), &first->object());
  ASSERT_EQ(f.sdk->units.size(), 3u);  // interstitial, rewarded, banner on Android
  for (const char* scene : {"Level", "Menu", "Level"}) {
    SCOPED_TRACE(scene);
    f.Load(scene);
    f.Frames(2);  // the copy that came with the scene has gone
    EXPECT_EQ(f.engine->FindObjectsWithTag("ADMOB").size(), 1u);
    EXPECT_EQ(&f.ads(), first);
    EXPECT_EQ(f.state.ads.get(), &first->object());
    EXPECT_EQ(f.sdk->units.size(), 3u);
  }
}

TEST(Admob, UnitsExistOnlyOnAndroidAndIos) {
  const struct {
    const char* platform;
    std::vector<std::string> kinds;
  } cases[] = {
      {"android", {"interstitial", "rewarded", "banner"}},
      {"ios", {"interstitial"}},
      {"desktop", {}},
      {"editor", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.platform);
    AdsFixture f(k.platform);
    f.Load("Menu");
    f.Frames(2);
    std::vector<std::string> kinds;
    for (const auto& u : f.sdk->units) {
      kinds.push_back(u->kind);
      EXPECT_EQ(u->loads.size(), 1u) << u->kind;  // each loads once at start-up
    }
    EXPECT_EQ(kinds, k.kinds);
    EXPECT_EQ(f.ads().next, !k.kinds.empty());
    // Without units every show is silent.
    f.ads().ShowInterstitial();
    f.ads().ShowRewarded();
    f.ads().ShowInterstitialTimer();
    EXPECT_TRUE(f.ads().shownAds().empty());
  }
  // The identifiers come from content/ads.json: iOS's interstitial is empty by default.
  AdsFixture ios("ios");
  ios.Load("Menu");
  ios.Frames(2);
  EXPECT_EQ(ios.sdk->units.at(0)->id, "");
}

TEST(Admob, TheBannerShowsOnTheMenuAndHidesInPlayWhateverTheFirstScene) {
  for (const char* first : {"Menu", "Level"}) {
    SCOPED_TRACE(first);
    AdsFixture f;
    f.Load(first);
    f.Frames(2);
    FakeAdsSdk::Unit& banner = f.unit("banner");
    EXPECT_EQ(banner.hidden, std::string(first) == "Level");
    f.Load("Level");
    EXPECT_TRUE(banner.hidden);
    f.Load("Menu");
    EXPECT_FALSE(banner.hidden);
  }
}

TEST(Admob, TheTimedInterstitialShowsAtMostOncePer45SecondsAndEachLevelStartLiftsTheWait) {
  AdsFixture f;
  f.LoadEmptyLevel();
  Admob& ads = f.ads();
  FakeAdsSdk::Unit& ad = f.unit("interstitial");
  // The reload that follows a show, answered.
  auto reloaded = [&] {
    const size_t before = ad.loads.size();
    f.RunUntil([&] { return ad.loads.size() > before; }, 3);
    FakeAdsSdk::Loads(ad);
  };
  FakeAdsSdk::Loads(ad);
  ads.ShowInterstitialTimer();
  EXPECT_EQ(ad.shows, 1);
  EXPECT_FALSE(ads.timer);
  const double shownAt = f.engine->time();
  f.RunUntil([] { return false; }, 2.1);
  ASSERT_EQ(ad.loads.size(), 2u);  // reloaded 2 s after the show
  FakeAdsSdk::Loads(ad);
  ads.ShowInterstitialTimer();
  EXPECT_EQ(ad.shows, 1);  // within 45 s
  // The buttons' interstitial neither waits for the timer nor sets it.
  ads.ShowInterstitial();
  EXPECT_EQ(ad.shows, 2);
  EXPECT_FALSE(ads.timer);
  reloaded();
  f.RunUntil([&] { return ads.timer; }, 50);
  EXPECT_NEAR(f.engine->time() - shownAt, 45, 0.06);
  ads.ShowInterstitialTimer();
  EXPECT_EQ(ad.shows, 3);

  // Back to the menu and into "Level" again: the wait is lifted at once. The wait begun before
  // does not end the one begun after it.
  reloaded();
  f.Load("Menu");
  f.Frames(2);
  f.LoadEmptyLevel();
  EXPECT_TRUE(ads.timer);
  ads.ShowInterstitialTimer();
  EXPECT_EQ(ad.shows, 4);
  const double secondShow = f.engine->time();
  f.RunUntil([&] { return ads.timer; }, 50);
  EXPECT_NEAR(f.engine->time() - secondShow, 45, 0.06);
}

// A failed load is tried again: after 5 s, then 10, 20, 40 and 60, and 60 from then on; a load
// that succeeds starts the waits afresh. Before, one failure kept that kind of ad away for good.
TEST(Admob, AFailedLoadIsTriedAgainWithGrowingWaits) {
  const std::pair<const char*, Admob::Kind> kinds[] = {{"interstitial", Admob::Kind::Interstitial},
                                                       {"rewarded", Admob::Kind::Rewarded},
                                                       {"banner", Admob::Kind::Banner}};
  for (const auto& [kind, k] : kinds) {
    SCOPED_TRACE(kind);
    AdsFixture f;
    f.Load("Level");
    f.Frames(2);
    FakeAdsSdk::Unit& u = f.unit(kind);
    auto failAndWait = [&] {
      FakeAdsSdk::Fails(u);
      const double failedAt = f.engine->time();
      const size_t before = u.loads.size();
      f.RunUntil([&] { return u.loads.size() > before; }, 70);
      return u.loads.size() > before ? f.engine->time() - failedAt : -1;
    };
    for (double expected : {5.0, 10.0, 20.0, 40.0, 60.0, 60.0}) {
      EXPECT_NEAR(failAndWait(), expected, 0.06);
    }
    EXPECT_EQ(f.ads().failuresInARow(k), 6);
    EXPECT_EQ(f.ads().unitState(k), Admob::UnitState::Loading);
    FakeAdsSdk::Loads(u);
    EXPECT_NEAR(failAndWait(), 5.0, 0.06);
  }
}

TEST(Admob, ARetryIsDroppedWhenAnotherLoadCameFirst) {
  AdsFixture f;
  f.LoadEmptyLevel();
  FakeAdsSdk::Unit& u = f.unit("rewarded");
  FakeAdsSdk::Fails(u);
  f.ads().LoadNewAdRewarded();  // as the reward handler would
  const size_t loads = u.loads.size();
  f.RunUntil([] { return false; }, 6);
  EXPECT_EQ(u.loads.size(), loads);
}

TEST(Admob, TheReviveButtonWaitsOnTheEndScreenOnceARewardedAdHasLoaded) {
  // Loaded in the menu: "Level" starts with the button on its (hidden) end screen.
  {
    AdsFixture f;
    f.Load("Menu");
    f.Frames(2);
    FakeAdsSdk::Loads(f.unit("rewarded"));
    EXPECT_TRUE(f.ads().rewardedLoaded);
    f.LoadEmptyLevel();
    EXPECT_TRUE(f.reviveButton()->activeSelf());
    EXPECT_FALSE(f.c->gameEndUI->activeSelf());
  }
  // Loaded in "Level": the button shows then; until then it stays hidden.
  {
    AdsFixture f;
    f.LoadEmptyLevel();
    f.c->GameEnd();
    f.Frames(60);
    ASSERT_TRUE(f.c->gameEndUI->activeSelf());
    EXPECT_FALSE(f.reviveButton()->activeInHierarchy());
    FakeAdsSdk::Loads(f.unit("rewarded"));
    EXPECT_TRUE(f.reviveButton()->activeInHierarchy());
  }
}

// The reward revives only in "Level" after the game has ended. Before, a late or repeated
// reward in the menu or during play healed, moved the figure and saved.
TEST(Admob, TheRewardRevivesOnlyInLevelAfterTheGameHasEnded) {
  const struct {
    const char* when;
    bool menu, ended, revives;
  } cases[] = {
      {"in the menu", true, false, false},
      {"during play", false, false, false},
      {"after the game has ended", false, true, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.when);
    AdsFixture f;
    if (k.menu) {
      f.Load("Menu");
      f.Frames(2);
    } else {
      f.LoadEmptyLevel({3, 5});
      f.Place(0, 8, 0);  // the only block: the revive lands above it
      f.playerState().health = 40;
      if (k.ended) {
        f.c->GameEnd();
        f.Frames(60);
        ASSERT_TRUE(f.c->gameEndUI->activeSelf());
      }
    }
    FakeAdsSdk::Unit& rewarded = f.unit("rewarded");
    FakeAdsSdk::Loads(rewarded);
    const size_t loads = rewarded.loads.size();
    ASSERT_FALSE(f.Saved());
    FakeAdsSdk::Rewards(rewarded);
    ASSERT_EQ(f.ads().rewards().size(), 1u);
    EXPECT_EQ(f.ads().rewards().back().revived, k.revives);
    EXPECT_EQ(f.Saved(), k.revives);
    EXPECT_EQ(f.ads().rewardedLoaded, !k.revives);
    EXPECT_EQ(rewarded.loads.size(), loads + (k.revives ? 1 : 0));
    EXPECT_FALSE(f.state.globalFinish);
    if (k.menu) continue;
    const Vec3 at = f.player()->position();
    EXPECT_TRUE(f.player()->activeSelf());
    if (k.revives) {
      EXPECT_EQ(f.playerState().health, 100);
      EXPECT_FLOAT_EQ(at.x, 8);
      EXPECT_FLOAT_EQ(at.y, 2);
      EXPECT_FALSE(f.c->gameEndUI->activeSelf());
      EXPECT_FALSE(f.reviveButton()->activeSelf());
      // A second reward for the same ad finds the game running: nothing more happens.
      f.store->DeleteKey("saveData");
      f.playerState().health = 70;
      FakeAdsSdk::Rewards(rewarded);
      EXPECT_FALSE(f.ads().rewards().back().revived);
      EXPECT_EQ(f.playerState().health, 70);
      EXPECT_FALSE(f.Saved());
    } else {
      EXPECT_EQ(f.playerState().health, 40);
      EXPECT_FLOAT_EQ(at.x, 3);
      EXPECT_FLOAT_EQ(at.y, 5);
    }
  }
}

// A revive in the 0.7 s before the end screen shows: the screen stays away.
TEST(Admob, AReviveBeforeTheEndScreenShowsKeepsItAway) {
  AdsFixture f;
  f.LoadEmptyLevel();
  f.Place(0, 0, -1.6f);
  f.c->GameEnd();
  FakeAdsSdk::Unit& rewarded = f.unit("rewarded");
  FakeAdsSdk::Loads(rewarded);
  FakeAdsSdk::Rewards(rewarded);
  f.Frames(60);
  EXPECT_FALSE(f.c->gameEndUI->activeSelf());
  EXPECT_TRUE(f.player()->activeSelf());
}

// The play, load, pause and next buttons each offer an interstitial, whatever the 45-second
// wait, and leave the wait as it is; each still does its own work.
TEST(Admob, ThePlayLoadPauseAndNextButtonsOfferAnInterstitialAndLeaveTheTimer) {
  const struct {
    const char* button;
    const char* scene;
    bool saved, dead;
    int shows;
    const char* sceneAfter;
  } cases[] = {
      {"PlayButton", "Menu", false, false, 1, "Level"},
      {"LoadButton", "Menu", true, false, 1, "Level"},
      {"LoadButton", "Menu", false, false, 0, "Menu"},  // no saved game: no ad, no load
      {"PauseButton", "Level", false, false, 1, "Level"},
      {"NextButton", "Level", false, true, 1, "Menu"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.button << (k.saved ? " with a save" : ""));
    AdsFixture f;
    if (k.saved) f.store->SetString("saveData", "0|0|0");
    if (std::string(k.scene) == "Level") {
      f.LoadEmptyLevel();
    } else {
      f.Load("Menu");
      f.Frames(70);
    }
    if (k.dead) {
      f.c->GameEnd();
      f.Frames(90);  // the screen comes after 0.7 s and takes presses half a second later
    }
    FakeAdsSdk::Unit& ad = f.unit("interstitial");
    FakeAdsSdk::Loads(ad);
    f.ads().timer = false;
    Object* button = f.engine->ui().FindByName(k.button);
    ASSERT_NE(button, nullptr);
    const Vec2 at = f.engine->ui().ScreenCenterOf(*button);
    f.engine->input().SetTouch({1, TouchPhase::Began, at});
    f.Frames(1);
    f.engine->input().SetTouch({1, TouchPhase::Ended, at});
    f.Frames(2);
    EXPECT_EQ(ad.shows, k.shows);
    // Only entering "Level" lifts the wait.
    const bool entered = std::string(k.scene) == "Menu" && std::string(k.sceneAfter) == "Level";
    EXPECT_EQ(f.ads().timer, entered);
    EXPECT_EQ(f.engine->sceneName(), k.sceneAfter);
    EXPECT_EQ(f.engine->timeScale(), std::string(k.button) == "PauseButton" ? 0 : 1);
  }
}

}  // namespace
