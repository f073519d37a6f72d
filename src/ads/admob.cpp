/*
 * Takes each ad unit through load, show and reload, and turns a watched rewarded ad into a revive.
 * Awake settles which object serves the run, and Start creates the units and subscribes to their
 * events. Every load goes through Load, which numbers it. The waits are coroutines that resume
 * later, so the retry and the interstitial pause compare a generation counter before they act.
 * Until Start has set `next`, loads, shows and banner changes do nothing.
 */
#include "ads/admob.h"

#include <algorithm>

#include "core/controller.h"
#include "core/layout.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/physics/rigidbody.h"
#include "player/player.h"

// Gives null when there is no Controller, no kept ads object or no Admob on it, so callers must
// test the result.
Admob* Admob::Find(Engine& engine) {
  const Controller* c = Controller::Of(engine);
  const Object* o = c ? c->state().ads.get() : nullptr;
  return o ? o->GetComponent<Admob>() : nullptr;
}

bool Admob::IsTheRunsOwn() const {
  return Find(engine()) == this;
}

// Failures 1, 2, 3 and 4 give 5, 10, 20 and 40 seconds. The fifth doubling step reaches 80, which
// the final min cuts to 60. The loop stops once the wait is past 60, so a long run of failures
// neither loops longer nor overflows.
double Admob::RetryWait(int failures) {
  double wait = 5;
  for (int i = 1; i < failures && wait < 60; ++i) wait *= 2;
  return std::min(wait, 60.0);
}

const char* Admob::KindName(Kind k) {
  switch (k) {
    case Kind::Interstitial:
      return "interstitial";
    case Kind::Rewarded:
      return "rewarded";
    case Kind::Banner:
      return "banner";
  }
  return "";
}

const char* Admob::StateName(UnitState s) {
  switch (s) {
    case UnitState::None:
      return "none";
    case UnitState::Loading:
      return "loading";
    case UnitState::Loaded:
      return "loaded";
    case UnitState::Failed:
      return "failed";
    case UnitState::Shown:
      return "shown";
  }
  return "";
}

// ---------------------------------------------------------------- start-up

void Admob::Awake() {
  Controller* c = Controller::Of(engine());
  if (!REQUIRE(c)) return;
  ObjRef& kept = c->state().ads;
  // Another object already kept means an earlier Admob serves the run. Returning here leaves that
  // reference untouched; falling through would replace it with the copy.
  if (kept && kept.get() != &object()) {
    engine().Destroy(&object());
    return;
  }
  kept = &object();
  engine().DontDestroyOnLoad(&object());
}

void Admob::Start() {
  if (!IsTheRunsOwn()) return;  // a copy on its way out
  // Stays false on platforms that reach the default case, which turns the loads, shows and banner
  // calls into no-ops there.
  next = false;
  AdsSdk& sdk = engine().ads();
  switch (engine().platform()) {
    case PlatformKind::Android:
      interstital = sdk.CreateInterstitial(settings.androidInterstitial);
      rewarded = sdk.CreateRewarded(settings.androidRewarded);
      break;
    case PlatformKind::IOS:
      interstital = sdk.CreateInterstitial(settings.iosInterstitial);
      break;
    default:
      return;
  }
  // Must come before the first LoadNewAd, since Load returns at once while this is false.
  next = true;
  // Our own bookkeeping (the dump, the retries) hears every unit; the game's handlers follow.
  Subscribe(*interstital, Kind::Interstitial);
  LoadNewAd();
  if (rewarded) {
    Subscribe(*rewarded, Kind::Rewarded);
    LoadNewAdRewarded();
  }
  RequestBanner();
  if (rewarded) {
    rewarded->OnAdLoaded +=
        [this](AdUnit& s, const AdEventArgs& a) { HandleRewardedAdLoaded(s, a); };
    rewarded->OnUserEarnedReward +=
        [this](AdUnit& s, const AdReward& a) { HandleUserEarnedReward(s, a); };
  }
  // The scene-loaded step of the first scene came before the units existed: a run that starts
  // in "Level" must not show the banner during play.
  FitBannerToScene();
}

// The kind is captured by value, so the handlers still know whose KindState to update long after
// this call has returned.
void Admob::Subscribe(AdUnit& u, Kind k) {
  u.OnAdLoaded += [this, k](AdUnit&, const AdEventArgs&) { Loaded(k); };
  u.OnAdFailedToLoad += [this, k](AdUnit&, const AdError&) { Failed(k); };
}

void Admob::OnSceneLoaded() {
  if (!IsTheRunsOwn()) return;
  const std::string& scene = engine().sceneName();
  if (scene == "Menu") {
    ShowBanner();
  } else if (scene == "Level") {
    HideBanner();
    timer = true;
    ++timerGeneration_;  // a wait begun in an earlier visit must not end this visit's
    // The revive button waits on the game-end screen while a rewarded ad is ready.
    if (rewardedLoaded) ShowReviveButton();
  }
}

// Unlike OnSceneLoaded, this touches only the banner, leaving the interstitial's timer and the
// revive button as they are.
void Admob::FitBannerToScene() {
  const std::string& scene = engine().sceneName();
  if (scene == "Menu") ShowBanner();
  if (scene == "Level") HideBanner();
}

// ---------------------------------------------------------------- units

AdUnit* Admob::unit(Kind k) const {
  switch (k) {
    case Kind::Interstitial:
      return interstital.get();
    case Kind::Rewarded:
      return rewarded.get();
    case Kind::Banner:
      return banner.get();
  }
  return nullptr;
}

// Raising the generation outdates any retry still waiting for this kind. A unit that was never
// created is skipped without changing its state.
void Admob::Load(Kind k) {
  AdUnit* u = unit(k);
  if (!next || !u) return;
  KindState& s = kind(k);
  ++s.generation;
  s.state = UnitState::Loading;
  u->LoadAd(AdRequest{});
}

// Clearing the count makes the next failure wait 5 seconds again.
void Admob::Loaded(Kind k) {
  KindState& s = kind(k);
  s.state = UnitState::Loaded;
  s.failures = 0;
}

// The count goes up first, so a first failure asks RetryWait for 1. The retry remembers the
// generation of the load that failed.
void Admob::Failed(Kind k) {
  KindState& s = kind(k);
  s.state = UnitState::Failed;
  ++s.failures;
  StartRoutine(RetryLoad(k, s.generation, RetryWait(s.failures)));
}

void Admob::Shown(Kind k) {
  kind(k).state = UnitState::Shown;
  shown_.push_back({engine().frameCount(), k, engine().sceneName()});
}

// For example, load 3 fails and a reload starts load 4 during the wait: 3 no longer matches 4, so
// the retry ends without loading.
Routine Admob::RetryLoad(Kind k, uint64_t generation, double seconds) {
  co_await Wait{seconds};
  // A load started meanwhile (a show's reload, a reward) makes this one needless.
  if (kind(k).generation == generation) Load(k);
}

void Admob::LoadNewAd() {
  Load(Kind::Interstitial);
}

void Admob::LoadNewAdRewarded() {
  Load(Kind::Rewarded);
}

// Off Android, or with no identifier set, no banner is created, and ShowBanner and HideBanner then
// return early.
void Admob::RequestBanner() {
  const std::string id =
      engine().platform() == PlatformKind::Android ? settings.androidBanner : std::string();
  if (id.empty()) return;
  banner = engine().ads().CreateBanner(id, AdSize::Banner, AdPosition::Top);
  Subscribe(*banner, Kind::Banner);
  Load(Kind::Banner);
}

void Admob::ShowBanner() {
  if (!next || !banner) return;
  bannerHidden_ = false;
  banner->Show();
}

void Admob::HideBanner() {
  if (!next || !banner) return;
  bannerHidden_ = true;
  banner->Hide();
}

// Needs a unit, no hide request and a finished load. During a reload the state is Loading, so this
// is false even if the banner was asked for.
bool Admob::bannerShown() const {
  return banner && !bannerHidden_ &&
         kinds_[static_cast<size_t>(Kind::Banner)].state == UnitState::Loaded;
}

// ---------------------------------------------------------------- showing

void Admob::ShowInterstitial() {
  if (!next || !interstital || !interstital->IsLoaded()) return;
  interstital->Show();
  Shown(Kind::Interstitial);
  StartRoutine(LoadInterstitialEnum());
}

void Admob::ShowInterstitialTimer() {
  if (!next || !timer || !interstital || !interstital->IsLoaded()) return;
  interstital->Show();
  Shown(Kind::Interstitial);
  timer = false;
  // The new number is both stored and handed to the wait. If it is 5 and entering "Level" makes it
  // 6, the old wait ends without touching `timer`.
  StartRoutine(TimerTrue(++timerGeneration_));
  StartRoutine(LoadInterstitialEnum());
}

void Admob::ShowRewarded() {
  if (!next || !rewarded || !rewarded->IsLoaded()) return;
  rewarded->Show();
  Shown(Kind::Rewarded);
  // Shown, the ad is spent: REVIVE goes until the next one has loaded, whether this one is
  // watched to its end or closed early.
  rewardedLoaded = false;
  ShowReviveButton(false);
  StartRoutine(LoadRewardedEnum());
}

Routine Admob::LoadInterstitialEnum() {
  co_await Wait{kReloadAfterShow};
  LoadNewAd();
}

Routine Admob::LoadRewardedEnum() {
  co_await Wait{kReloadAfterShow};
  LoadNewAdRewarded();
}

Routine Admob::TimerTrue(uint64_t generation) {
  co_await Wait{kInterstitialPause};
  if (timerGeneration_ == generation) timer = true;
}

// ---------------------------------------------------------------- events

void Admob::ShowReviveButton(bool shown) {
  // A missing controller, screen or button is tolerated: the call then changes nothing.
  Controller* c = Controller::Of(engine());
  Object* screen = c ? c->gameEndUI.get() : nullptr;
  if (Object* revive = screen ? screen->child(layout::game_end::kReviveButton) : nullptr)
    revive->SetActive(shown);
}

// The flag is set in any scene, so an ad that loads in the menu still brings up the button when
// "Level" is entered.
void Admob::HandleRewardedAdLoaded(AdUnit&, const AdEventArgs&) {
  rewardedLoaded = true;
  if (engine().sceneName() == "Level") ShowReviveButton();
}

void Admob::HandleUserEarnedReward(AdUnit&, const AdReward&) {
  Controller* c = Controller::Of(engine());
  Object* figure = c ? c->player.get() : nullptr;
  // A reward that cannot revive is still logged, marked false, and leaves the game state alone.
  if (engine().sceneName() != "Level" || !figure || !c->state().globalFinish) {
    rewards_.push_back({engine().frameCount(), false});
    return;
  }
  rewards_.push_back({engine().frameCount(), true});
  rewardedLoaded = false;
  // Clearing this makes a repeated reward take the early return above instead of reviving twice.
  c->state().globalFinish = false;
  if (Player* p = Player::Of(*c)) {
    p->health = 100;
    p->CalculateHealth();
  }
  // The spot is found while the figure is still gone: where it stood is room for it.
  if (const Object* block = c->FindClearPosition(c->deathSpot())) {
    // A block at height 10 puts the figure at 12. If no block is found, the figure keeps its
    // position.
    const Vec3 p = block->position();
    figure->SetPosition({p.x, p.y + 2, 0});
  }
  figure->SetActive(true);
  // Zeroed so that speed from before the death does not carry into the revived figure.
  if (auto* body = figure->GetComponent<Rigidbody>()) body->SetVelocity({0, 0});
  if (Object* screen = c->gameEndUI.get()) {
    screen->SetActive(false);
    // The button keeps its own active flag, so hiding the screen alone would let it reappear at
    // the next game end without an ad ready.
    if (Object* revive = screen->child(layout::game_end::kReviveButton)) revive->SetActive(false);
  }
  // Runs after the health, position and end flag are restored, so the save is made from the
  // revived state.
  c->SaveGame();
  LoadNewAdRewarded();
}
