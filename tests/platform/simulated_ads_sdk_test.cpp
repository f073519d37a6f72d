// The simulated ads SDK on a bare headless engine: loads answered after a second, on the main
// thread, failing when told; full-screen ads drawn over everything that take the input and earn
// the reward only when watched to the end; the banner strip.
#include "platform/ads/simulated_ads_sdk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/objects/engine.h"
#include "platform/objects/input.h"
#include "platform/objects/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

// Counts the presses and releases the game sees.
class PressCounter : public Behaviour {
 public:
  COMPONENT_CLONE(PressCounter)
  void Update() override {
    // Adds at most one a frame, so a press the game can see, held for a single frame, counts once.
    presses += engine().input().mouseDown() ? 1 : 0;
    releases += engine().input().mouseUp() ? 1 : 0;
  }
  int presses = 0, releases = 0;
};

// The engine owns the SDK once SetAds has it. Handlers added by Watch keep a pointer to this
// fixture, so it must stay where it is and outlive the units it watches; the tests declare it
// first for that.
struct SdkFixture {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  SimulatedAdsSdk* sdk = nullptr;
  // What the handlers saw: the event, when, and whether on the main thread.
  struct Seen {
    std::string event;
    // Engine time in seconds, which Frames moves on, not the wall clock.
    double at;
    bool mainThread;
  };
  std::vector<Seen> seen;
  const std::thread::id mainThread = std::this_thread::get_id();

  explicit SdkFixture(SimulatedAdsOptions o = {}) {
    auto s = std::make_unique<SimulatedAdsSdk>(*engine, o);
    // Taken before the move below, which leaves s empty.
    sdk = s.get();
    engine->SetAds(std::move(s));
  }
  // Sixty frames make one second of engine time, so the tests can place an event to the frame
  // without sleeping.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
  }
  void Note(const std::string& event) {
    seen.push_back({event, engine->realTime(), std::this_thread::get_id() == mainThread});
  }
  // Subscribes by the unit's real type: the two casts are independent, so a rewarded ad reports
  // both its closing and its reward, an interstitial only its closing. Call it before LoadAd, or
  // an early answer could go unrecorded.
  void Watch(AdUnit& u) {
    u.OnAdLoaded += [this](AdUnit&, const AdEventArgs&) { Note("loaded"); };
    u.OnAdFailedToLoad += [this](AdUnit&, const AdError&) { Note("failed"); };
    if (auto* f = dynamic_cast<FullScreenAd*>(&u))
      f->OnAdClosed += [this](AdUnit&, const AdEventArgs&) { Note("closed"); };
    if (auto* r = dynamic_cast<RewardedAd*>(&u))
      r->OnUserEarnedReward += [this](AdUnit&, const AdReward&) { Note("reward"); };
  }
  // Drops the times and threads, so a whole run compares with a plain list of names.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const Seen& s : seen) out.push_back(s.event);
    return out;
  }
  // A shown UI object of that name, or nullptr.
  Object* Shown(const std::string& name) const {
    Object* o = engine->ui().FindByName(name);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  // Press and release each get a frame of their own, so a click costs two frames of the ad's
  // running time.
  void Click(const std::string& name) {
    Object* o = Shown(name);
    // A failed assertion here leaves only Click; the calling test goes on.
    ASSERT_NE(o, nullptr) << name;
    engine->input().SetMousePosition(engine->ui().ScreenCenterOf(*o));
    engine->input().SetMouseButton(true);
    Frames(1);
    engine->input().SetMouseButton(false);
    Frames(1);
  }
};

TEST(SimulatedAds, ALoadIsAnsweredAfterASecondOnTheMainThreadAndFailsWhenTold) {
  const struct {
    const char* what;
    std::string id;
    // How many loads fail, counted from the first: 2 gives failed, failed, loaded.
    int failLoads;
    std::vector<std::string> events;  // of three loads, each started once the last answered
  } cases[] = {
      {"loads", "unit", 0, {"loaded", "loaded", "loaded"}},
      {"first two fail", "unit", 2, {"failed", "failed", "loaded"}},
      {"no identifier", "", 0, {"failed", "failed", "failed"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SimulatedAdsOptions o;
    o.failLoads = k.failLoads;
    // A new engine and SDK for each case, so neither the failures used up nor the events seen
    // carry over.
    SdkFixture f(o);
    auto unit = f.engine->ads().CreateInterstitial(k.id);
    f.Watch(*unit);
    // i is also the number of answers already in, so the counts below catch both an early answer
    // and a doubled one.
    for (size_t i = 0; i < 3; ++i) {
      const double start = f.engine->realTime();
      unit->LoadAd(AdRequest{});
      f.Frames(59);
      EXPECT_EQ(f.seen.size(), i);  // not before its second
      f.Frames(1);
      // Stops here on failure, because the lines below index seen[i].
      ASSERT_EQ(f.seen.size(), i + 1);
      EXPECT_NEAR(f.seen[i].at - start, 1.0, 1e-6);
      EXPECT_TRUE(f.seen[i].mainThread);
      EXPECT_EQ(unit->IsLoaded(), f.seen[i].event == "loaded");
    }
    EXPECT_EQ(f.Events(), k.events);
  }
}

TEST(SimulatedAds, AShownAdTakesTheScreenAndRewardsOnlyWhenWatchedToTheEnd) {
  const struct {
    const char* what;
    bool rewarded, closeEarly;
    std::vector<std::string> events;
  } cases[] = {
      {"rewarded, watched", true, false, {"loaded", "reward", "closed"}},
      {"rewarded, closed early", true, true, {"loaded", "closed"}},
      {"interstitial, watched", false, false, {"loaded", "closed"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SdkFixture f;
    auto* counter = f.engine->CreateObject("Counter")->AddComponent<PressCounter>();
    // Held by the base type so that both kinds of ad go through the same steps.
    std::unique_ptr<FullScreenAd> ad;
    if (k.rewarded) {
      ad = f.engine->ads().CreateRewarded("r");
    } else {
      ad = f.engine->ads().CreateInterstitial("i");
    }
    f.Watch(*ad);
    EXPECT_FALSE(f.engine->ads().CoversScreen());
    ad->Show();  // nothing loaded: nothing shows
    EXPECT_FALSE(f.engine->ads().CoversScreen());
    ad->LoadAd(AdRequest{});
    f.Frames(61);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    const double shownAt = f.engine->realTime();
    EXPECT_FALSE(ad->IsLoaded());  // the show uses it up
    f.Frames(1);
    EXPECT_TRUE(f.engine->ads().CoversScreen());
    ASSERT_NE(f.Shown("AdCloseButton"), nullptr);
    const auto* countdown = f.Shown("AdCountdown")->GetComponent<UiText>();
    // One frame in, about 4.98 of the 5 seconds are left and the text says 5: the countdown rounds
    // up.
    EXPECT_EQ(countdown->text, k.rewarded ? "REWARD IN 5" : "AD ENDS IN 5");
    // A press meant for the game does not reach it while the ad is up; its release does, so
    // what a press began before the ad came can end.
    f.engine->input().SetMousePosition({300, 600});
    f.engine->input().SetMouseButton(true);
    f.Frames(1);
    f.engine->input().SetMouseButton(false);
    f.Frames(1);
    EXPECT_EQ(counter->presses, 0);
    EXPECT_EQ(counter->releases, 1);
    if (k.closeEarly) {
      // With the three frames already run this is about 1.05 seconds in, far short of the end, so
      // the close must bring no reward.
      f.Frames(60);
      f.Click("AdCloseButton");
    } else {
      // 183 frames since the show are 3.05 seconds; the 1.95 left read as 2.
      f.Frames(60 * 3);
      EXPECT_EQ(countdown->text, k.rewarded ? "REWARD IN 2" : "AD ENDS IN 2");
      // Brings the total to 303 frames, 5.05 seconds, just past the end, so the ad closes with no
      // click.
      f.Frames(60 * 2);
    }
    EXPECT_EQ(f.Events(), k.events);
    EXPECT_FALSE(f.engine->ads().CoversScreen());
    EXPECT_EQ(f.Shown("AdOverlay"), nullptr);
    if (!k.closeEarly) {
      // The end is noticed on a frame, so it may come up to one frame off the five seconds.
      EXPECT_NEAR(f.seen.back().at - shownAt, 5.0, 1.0 / 60 + 1e-6);
    }
    for (const auto& s : f.seen) EXPECT_TRUE(s.mainThread) << s.event;
    // The game has its input back.
    f.engine->input().SetMouseButton(true);
    f.Frames(1);
    f.engine->input().SetMouseButton(false);
    // Exactly one also shows that, in the early case, the click on the close button never counted
    // as a press in the game.
    EXPECT_EQ(counter->presses, 1);
  }
}

TEST(SimulatedAds, TheOverlayStaysAboveEveryUiRootAcrossSceneLoads) {
  SdkFixture f;
  f.engine->RegisterScene("S", [](Engine& e) {
    Object* canvas = e.CreateObject("Canvas");
    Stretch(*canvas->AddComponent<RectTransform>());
    canvas->AddComponent<UiImage>();  // takes every point of the screen
  });
  auto ad = f.engine->ads().CreateInterstitial("i");
  ad->LoadAd(AdRequest{});
  f.Frames(61);
  ad->Show();
  f.engine->LoadSceneNow("S");  // its canvas comes after the overlay
  f.Frames(1);
  const std::vector<Object*> roots = f.engine->ui().Roots();
  // back() on an empty vector is undefined, so the test must stop here.
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots.back()->name, "AdOverlay");
  // The canvas image and the backdrop both cover this point; the hit must go to the one in the
  // last root.
  EXPECT_EQ(f.engine->ui().ObjectAt({20, 700})->name, "AdBackdrop");
}

TEST(SimulatedAds, ALoadedBannerIsAStripAtTheTopUntilHidden) {
  SdkFixture f;
  auto banner = f.engine->ads().CreateBanner("b", AdSize::Banner, AdPosition::Top);
  // Show is not called: a banner appears by itself once its load is answered.
  banner->LoadAd(AdRequest{});
  f.Frames(59);
  EXPECT_EQ(f.Shown("AdBanner"), nullptr);
  f.Frames(1);
  Object* strip = f.Shown("AdBanner");
  ASSERT_NE(strip, nullptr);
  const Rect r = strip->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_FLOAT_EQ(r.y, 0);
  // The strip is centred: x is 480, and half of 320 more gives 640.
  EXPECT_FLOAT_EQ(r.x + r.w / 2, 640);
  EXPECT_FLOAT_EQ(r.w, 320);
  EXPECT_FLOAT_EQ(r.h, 50);
  EXPECT_FALSE(f.engine->ads().CoversScreen());
  // Hiding and showing again take effect without a frame in between, and showing needs no second
  // load.
  banner->Hide();
  EXPECT_EQ(f.Shown("AdBanner"), nullptr);
  banner->Show();
  EXPECT_NE(f.Shown("AdBanner"), nullptr);
  // Destroying the unit must take its strip off the screen too; this is checked after a frame has
  // run.
  banner.reset();
  f.Frames(1);
  EXPECT_EQ(f.Shown("AdBanner"), nullptr);
}

TEST(SimulatedAds, AnAnswerForAUnitDestroyedMeanwhileIsDropped) {
  SdkFixture f;
  bool heard = false;
  auto unit = f.engine->ads().CreateRewarded("r");
  unit->OnAdLoaded += [&heard](AdUnit&, const AdEventArgs&) { heard = true; };
  unit->LoadAd(AdRequest{});
  // Half a second in, the answer is still pending when the unit goes.
  f.Frames(30);
  unit.reset();
  // 90 frames in all, half a second past the moment the answer was due.
  f.Frames(60);
  EXPECT_FALSE(heard);
}

}  // namespace
