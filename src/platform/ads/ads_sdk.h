#pragma once
// The mobile ads SDK as the game sees it: interstitial, rewarded and banner ad units made from ad
// unit identifiers, loaded with ad requests, shown, and the events they report. The game reaches
// ads only through this interface; which SDK stands behind it (none, the simulated one, a phone's
// own) is chosen when the program starts, and nothing above it can tell which.
//
// Threads: an SDK reports its events on a thread of its own. They wait there until the engine
// calls DeliverEvents on the main loop (once a frame, after the UI's pointer events), which runs
// their handlers on the main thread; so handlers may change the scene and the game state.
// Every other call is made on the main thread.
//
// Units belong to the game. Destroying one ends its events; an event still on its way is dropped.
// A handler must not destroy the unit that raised the event.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AdUnit;

// A request for an ad; the game's requests carry no keywords or targeting.
struct AdRequest {};
// The arguments of an event that carries none.
struct AdEventArgs {};
struct AdError {
  std::string message;
};
// What the SDK says a watched rewarded ad is worth (the game does not read it).
struct AdReward {
  std::string type;
  double amount = 0;
};

// One event of a unit: its handlers, called in the order they were added.
template <class Args>
class AdEvent {
 public:
  using Handler = std::function<void(AdUnit& sender, const Args& args)>;
  AdEvent& operator+=(Handler handler) {
    handlers_.push_back(std::move(handler));
    return *this;
  }
  // Called by the SDK on the main thread.
  void Raise(AdUnit& sender, const Args& args) const {
    const std::vector<Handler> handlers = handlers_;  // a handler may subscribe another
    for (const Handler& h : handlers) h(sender, args);
  }

 private:
  std::vector<Handler> handlers_;
};

class AdUnit {
 public:
  virtual ~AdUnit() = default;
  AdUnit(const AdUnit&) = delete;
  AdUnit& operator=(const AdUnit&) = delete;

  const std::string& adUnitId() const { return adUnitId_; }
  // Starts loading an ad; OnAdLoaded or OnAdFailedToLoad follows. A load while one is under way
  // replaces it.
  virtual void LoadAd(const AdRequest& request) = 0;

  AdEvent<AdEventArgs> OnAdLoaded;
  AdEvent<AdError> OnAdFailedToLoad;

 protected:
  explicit AdUnit(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}

 private:
  std::string adUnitId_;
};

// An ad that takes the whole screen while it shows.
class FullScreenAd : public AdUnit {
 public:
  // An ad has loaded and has not been shown yet.
  virtual bool IsLoaded() const = 0;
  // Shows the loaded ad, which the showing uses up; nothing when none is loaded.
  virtual void Show() = 0;
  // The ad has gone from the screen (watched or closed).
  AdEvent<AdEventArgs> OnAdClosed;

 protected:
  using AdUnit::AdUnit;
};

class InterstitialAd : public FullScreenAd {
 protected:
  using FullScreenAd::FullScreenAd;
};

class RewardedAd : public FullScreenAd {
 public:
  // The user watched the ad to its end.
  AdEvent<AdReward> OnUserEarnedReward;

 protected:
  using FullScreenAd::FullScreenAd;
};

enum class AdSize { Banner };   // the standard banner, 320 by 50
enum class AdPosition { Top };  // centred at the top of the screen

// A banner: once loaded it is visible until hidden.
class BannerView : public AdUnit {
 public:
  virtual void Show() = 0;
  virtual void Hide() = 0;

 protected:
  using AdUnit::AdUnit;
};

class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
  virtual std::unique_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) = 0;
  virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) = 0;
  // The main loop, once a frame: hands over the events that have arrived and runs their handlers.
  virtual void DeliverEvents() = 0;
  // A full-screen ad is up: it has the screen, and the game gets no input this frame.
  virtual bool CoversScreen() const = 0;
};
