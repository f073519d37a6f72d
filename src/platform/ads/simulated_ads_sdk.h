#pragma once
// A stand-in for a phone's ads SDK (`--ads simulated`), so the ad paths run and are tested here.
//
// A load answers after `loadSeconds`; an empty ad unit identifier, or one of a unit's first
// `failLoads` loads, fails. A shown full-screen ad is an overlay drawn by the game over everything
// (a UI root of the highest sorting order, kept across scene loads) with a countdown and a close
// button named "AdCloseButton": watched until the countdown ends it closes by itself and a
// rewarded ad earns its reward; closed early it earns nothing. While it is up it takes every input.
// A loaded banner is a 320 by 50 strip centred at the top of the screen until hidden.
//
// Like a real SDK it reports on a thread of its own (its "ad server"): the main thread hands it the
// loads and shows that have come due, the server thread answers each with its events into a
// locked queue, and DeliverEvents takes them on the main thread and runs the handlers there. The
// main thread waits for the server's answers to what it handed over in that frame, so the same
// frames give the same events in the same frames, and runs stay deterministic. The browser build
// has no threads: there the main thread makes the server's answers itself, in the same frames.
//
// All times are the engine's unscaled frame time (Engine::realTime): a paused game does not stop
// an ad's countdown, and a headless run's times are exact.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/ads_sdk.h"
#include "platform/objects/object.h"

class Engine;

struct SimulatedAdsOptions {
  double loadSeconds = 1;  // from a load to its answer
  double adSeconds = 5;    // a full-screen ad's countdown
  int failLoads = 0;       // each unit's first failLoads loads fail
};

class SimulatedAdsSdk : public AdsSdk {
 public:
  SimulatedAdsSdk(Engine& engine, SimulatedAdsOptions options);
  ~SimulatedAdsSdk() override;
  SimulatedAdsSdk(const SimulatedAdsSdk&) = delete;
  SimulatedAdsSdk& operator=(const SimulatedAdsSdk&) = delete;

  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::unique_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
  std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;
  void DeliverEvents() override;
  bool CoversScreen() const override { return shown_.has_value(); }

  // --- used by the units ---
  enum class Format { Interstitial, Rewarded, Banner };
  uint64_t Register(AdUnit& unit, Format format);
  void Forget(uint64_t id);
  void Load(uint64_t id);
  bool IsLoaded(uint64_t id) const;
  void Show(uint64_t id);
  void SetBannerHidden(uint64_t id, bool hidden);

  // Closes the full-screen ad before its end, as its close button does.
  void CloseEarly();

 private:
  struct UnitState {
    AdUnit* unit = nullptr;
    Format format = Format::Interstitial;
    bool loaded = false;
    std::optional<double> loadDue;  // a load under way answers at this time
    int loadsStarted = 0;
    bool bannerHidden = false;
  };
  struct Shown {
    uint64_t unit = 0;
    Format format = Format::Interstitial;
    double endsAt = 0;
  };
  // What the main thread hands the server, and what the server answers.
  struct Job {
    enum class Kind { Load, Watched, Closed } kind;
    uint64_t unit;
    Format format;
    int attempt;           // loads: the unit's how-many-th load
    std::string adUnitId;  // loads
  };
  struct Event {
    enum class Kind { Loaded, FailedToLoad, EarnedReward, Closed } kind;
    uint64_t unit;
    std::string message;
  };

  // The server thread.
  void Serve();
  // The server's events for a job.
  void Answer(const Job& job, std::vector<Event>& out) const;
  // Gives the server this frame's jobs and waits for its answers.
  void HandOver();
  // Runs an event's handlers on the main thread.
  void Dispatch(const Event& e);
  void EndShow(bool watched);
  void BuildOverlay();
  void BuildBanner();
  // Shows the banner strip and the overlay as the units' states say; updates the countdown.
  void RefreshViews();

  Engine& engine_;
  const SimulatedAdsOptions options_;

  // Main thread only.
  std::map<uint64_t, UnitState> units_;
  uint64_t nextId_ = 1;
  std::optional<Shown> shown_;
  std::vector<Job> outgoing_;
  ObjRef overlay_, countdown_, title_, banner_;

  // Shared with the server thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;  // the server: jobs have come, or stop
  std::condition_variable done_;  // the main thread: the server has answered
  std::deque<Job> jobs_;
  std::vector<Event> events_;
  uint64_t answered_ = 0;
  [[maybe_unused]] uint64_t posted_ = 0;  // unused in the browser build, which has no server thread
  bool stop_ = false;

  std::thread server_;  // started by the constructor, once everything above exists
};
