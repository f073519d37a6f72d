#pragma once
// The ads controller: owns the interstitial, rewarded and banner ad units and is the only code
// that talks to the ads SDK (Engine::ads). One lives for the whole run on the object tagged
// "ADMOB": the first scene's, which the run's game state keeps (GameState::ads) across scene
// loads; a copy that comes with a later scene removes itself. Other components find it through
// the game state (Find) and call its show operations; a watched rewarded ad revives the player
// after the game has ended.
//
// Units exist only on Android (all three) and iOS (the interstitial), made from the identifiers
// in `settings` (content/ads.json). A failed load is tried again after a wait that starts at
// 5 seconds and doubles up to a minute, and the wait starts afresh once that unit loads.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ads_sdk.h"
#include "platform/objects/component.h"

class Engine;

// The ad unit identifiers per platform and kind; empty where the platform has none.
struct AdUnitSettings {
  std::string androidInterstitial;
  std::string androidRewarded;
  std::string androidBanner;
  std::string iosInterstitial;
};

class Admob : public Behaviour {
 public:
  COMPONENT_CLONE(Admob)
  Admob() = default;
  // A copy has the settings only; it makes its own units.
  Admob(const Admob& other) : Behaviour(other), settings(other.settings) {}

  AdUnitSettings settings;
  std::unique_ptr<InterstitialAd> interstital;
  std::unique_ptr<RewardedAd> rewarded;  // Android only
  std::unique_ptr<BannerView> banner;    // Android only
  bool next = false;                     // this platform has ad units
  bool rewardedLoaded = false;           // a rewarded ad has loaded and not yet been rewarded
  bool timer = true;                     // the rate-limited interstitial may show now

  // The run's Admob (GameState::ads); none before the first scene's has woken.
  static Admob* Find(Engine& engine);

  void Awake() override;  // the first one for the run, a later copy removes itself
  void Start() override;  // the units, their loads and events, the banner
  // "Menu" shows the banner; "Level" hides it, lifts the interstitial's 45-second wait and shows
  // the revive button while a rewarded ad is ready.
  void OnSceneLoaded() override;

  void ShowInterstitial();
  // At most once per 45 seconds (the long inventory page's opening and closing).
  void ShowInterstitialTimer();
  void ShowRewarded();
  void ShowBanner();
  void HideBanner();
  void RequestBanner();
  void LoadNewAd();
  void LoadNewAdRewarded();
  void HandleRewardedAdLoaded(AdUnit& sender, const AdEventArgs& args);
  // The revive. Only in "Level" after the game has ended: a late or repeated reward in the menu
  // or during play does nothing.
  void HandleUserEarnedReward(AdUnit& sender, const AdReward& args);

  static constexpr double kInterstitialPause = 45;
  static constexpr double kReloadAfterShow = 2;
  // The wait before trying a unit again after its n-th failed load in a row (n from 1): 5 s,
  // doubling, at most 60 s.
  static double RetryWait(int failures);

  // --- what the state dump shows ---
  enum class Kind { Interstitial, Rewarded, Banner };
  static constexpr size_t kKinds = 3;
  enum class UnitState { None, Loading, Loaded, Failed, Shown };
  static const char* KindName(Kind k);
  static const char* StateName(UnitState s);
  struct ShownAd {
    uint64_t frame;
    Kind kind;
    std::string scene;
  };
  struct RewardSeen {
    uint64_t frame;
    bool revived;  // false: it came when there was nothing to revive
  };
  UnitState unitState(Kind k) const { return kinds_[static_cast<size_t>(k)].state; }
  int failuresInARow(Kind k) const { return kinds_[static_cast<size_t>(k)].failures; }
  bool bannerShown() const;
  const std::vector<ShownAd>& shownAds() const { return shown_; }
  const std::vector<RewardSeen>& rewards() const { return rewards_; }

 private:
  struct KindState {
    UnitState state = UnitState::None;
    int failures = 0;
    uint64_t generation = 0;  // counts loads, so a retry knows whether another came meanwhile
  };
  KindState& kind(Kind k) { return kinds_[static_cast<size_t>(k)]; }
  AdUnit* unit(Kind k) const;
  void Load(Kind k);
  void Loaded(Kind k);
  void Failed(Kind k);
  void Shown(Kind k);
  // Whether this is the run's Admob, not a later scene's copy on its way out.
  bool IsTheRunsOwn() const;
  void Subscribe(AdUnit& u, Kind k);
  void FitBannerToScene();
  // Shows or hides the game-end screen's revive button (hidden or not, the screen keeps it).
  void ShowReviveButton(bool shown = true);

  Routine LoadInterstitialEnum();
  Routine LoadRewardedEnum();
  Routine TimerTrue(uint64_t generation);
  Routine RetryLoad(Kind k, uint64_t generation, double seconds);

  std::array<KindState, kKinds> kinds_{};
  bool bannerHidden_ = false;
  uint64_t timerGeneration_ = 0;  // a newer wait, or entering "Level", outdates an older one
  std::vector<ShownAd> shown_;
  std::vector<RewardSeen> rewards_;
};
