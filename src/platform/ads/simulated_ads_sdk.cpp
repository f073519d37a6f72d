#include "platform/ads/simulated_ads_sdk.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/objects/engine.h"
#include "platform/store/number_text.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

using Format = SimulatedAdsSdk::Format;

// The overlay and the banner lie above every UI root of the game.
constexpr int kOverlayOrder = std::numeric_limits<int>::max();
// One below the overlay, so a full-screen ad also covers a banner that is showing.
constexpr int kBannerOrder = kOverlayOrder - 1;
// Frame times are sums of doubles and can land a hair before a due time; without the slack an
// answer or an ending would slip to the next frame.
constexpr double kTimeSlack = 1e-9;

// The units only forward to the SDK, which keeps their state by id.
template <class Base>
class SimulatedUnit : public Base {
 public:
  // Register runs while the unit is still being constructed, so it may store the unit's address
  // but must not call into it.
  SimulatedUnit(SimulatedAdsSdk& sdk, const std::string& id, Format format)
      : Base(id), sdk_(sdk), id_(sdk.Register(*this, format)) {}
  // The destructor calls the SDK, so the SDK must outlive every unit it created.
  ~SimulatedUnit() override { sdk_.Forget(id_); }
  void LoadAd(const AdRequest&) override { sdk_.Load(id_); }

 protected:
  SimulatedAdsSdk& sdk_;
  const uint64_t id_;
};

template <class Base>
class SimulatedFullScreen : public SimulatedUnit<Base> {
 public:
  using SimulatedUnit<Base>::SimulatedUnit;
  // The base depends on the template parameter, so its members are found only through this->.
  bool IsLoaded() const override { return this->sdk_.IsLoaded(this->id_); }
  void Show() override { this->sdk_.Show(this->id_); }
};

class SimulatedBanner : public SimulatedUnit<BannerView> {
 public:
  using SimulatedUnit<BannerView>::SimulatedUnit;
  void Show() override { sdk_.SetBannerHidden(id_, false); }
  void Hide() override { sdk_.SetBannerHidden(id_, true); }
};

Object* UiChild(Engine& e, Object* parent, const std::string& name, Vec2 anchor, Vec2 offset,
                Vec2 size) {
  Object* o = e.CreateObject(name, parent);
  Anchor(*o->AddComponent<RectTransform>(), anchor, offset, size);
  return o;
}

UiText* AddText(Object* o, const std::string& text, int size, Color color) {
  auto* t = o->AddComponent<UiText>(text, size, color);
  t->outline = false;
  return t;
}

}  // namespace

SimulatedAdsSdk::SimulatedAdsSdk(Engine& engine, SimulatedAdsOptions options)
    : engine_(engine), options_(options) {
#ifndef __EMSCRIPTEN__
  // The thread starts in the constructor's body, after all members are initialised, because Serve
  // locks mutex_ and reads the queues at once.
  server_ = std::thread([this] { Serve(); });  // once everything it uses exists
#endif
}

SimulatedAdsSdk::~SimulatedAdsSdk() {
  // In the browser build no thread was started, so there is nothing to stop.
  if (!server_.joinable()) return;
  {
    // stop_ changes under the mutex so that the server cannot miss it between testing its
    // condition and going to sleep. The lock is released before the join, since the server needs
    // it to wake and return.
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  server_.join();
}

std::unique_ptr<InterstitialAd> SimulatedAdsSdk::CreateInterstitial(const std::string& adUnitId) {
  return std::make_unique<SimulatedFullScreen<InterstitialAd>>(*this, adUnitId,
                                                               Format::Interstitial);
}

std::unique_ptr<RewardedAd> SimulatedAdsSdk::CreateRewarded(const std::string& adUnitId) {
  return std::make_unique<SimulatedFullScreen<RewardedAd>>(*this, adUnitId, Format::Rewarded);
}

std::unique_ptr<BannerView> SimulatedAdsSdk::CreateBanner(const std::string& adUnitId, AdSize,
                                                          AdPosition) {
  return std::make_unique<SimulatedBanner>(*this, adUnitId, Format::Banner);
}

// ---------------------------------------------------------------- units (main thread)

uint64_t SimulatedAdsSdk::Register(AdUnit& unit, Format format) {
  // Ids only count up and are not reused, so an answer for a destroyed unit cannot reach a newer
  // one.
  const uint64_t id = nextId_++;
  UnitState& u = units_[id];
  u.unit = &unit;
  u.format = format;
  return id;
}

void SimulatedAdsSdk::Forget(uint64_t id) {
  // What it drew goes with the next frame (this may run while the engine takes everything down).
  units_.erase(id);
}

void SimulatedAdsSdk::Load(uint64_t id) {
  auto it = units_.find(id);
  if (it == units_.end()) return;
  // A new load gives up the ad already held, so a visible banner disappears until the answer
  // comes.
  it->second.loaded = false;
  // A load still waiting is replaced, not queued: with loadSeconds 1, loads at 0 and 0.5 give a
  // single answer at 1.5.
  it->second.loadDue = engine_.realTime() + options_.loadSeconds;
  RefreshViews();
}

bool SimulatedAdsSdk::IsLoaded(uint64_t id) const {
  auto it = units_.find(id);
  return it != units_.end() && it->second.loaded;
}

void SimulatedAdsSdk::Show(uint64_t id) {
  auto it = units_.find(id);
  // One full-screen ad at a time, and only a loaded one.
  if (it == units_.end() || !it->second.loaded || shown_) return;
  // Showing uses up the ad; the unit must load again before its next Show.
  it->second.loaded = false;
  shown_ = Shown{id, it->second.format, engine_.realTime() + options_.adSeconds};
  if (!overlay_) BuildOverlay();
  if (UiText* t = title_ ? title_->GetComponent<UiText>() : nullptr)
    t->text = it->second.format == Format::Rewarded ? "REWARDED AD" : "AD";
  RefreshViews();
}

void SimulatedAdsSdk::SetBannerHidden(uint64_t id, bool hidden) {
  auto it = units_.find(id);
  if (it == units_.end()) return;
  // Kept apart from loaded, so a banner hidden before its load is answered stays hidden when the
  // answer arrives.
  it->second.bannerHidden = hidden;
  RefreshViews();
}

void SimulatedAdsSdk::CloseEarly() {
  if (shown_) EndShow(false);
}

void SimulatedAdsSdk::EndShow(bool watched) {
  // Copied first because the reset destroys the value. With shown_ empty before the events go out,
  // a closing handler can show another loaded ad straight away. Callers must make sure that an ad
  // is shown.
  const Shown s = *shown_;
  shown_.reset();
  outgoing_.push_back(
      {watched ? Job::Kind::Watched : Job::Kind::Closed, s.unit, s.format, 0, std::string()});
  RefreshViews();
}

// ---------------------------------------------------------------- the frame (main thread)

void SimulatedAdsSdk::DeliverEvents() {
  // The order matters: due loads and an ended countdown are queued before HandOver, so their
  // events are raised in this same call. An ad closed by its button waits in outgoing_ for the
  // next call.
  const double now = engine_.realTime();
  for (auto& [id, u] : units_) {
    if (u.loadDue && *u.loadDue <= now + kTimeSlack) {
      u.loadDue.reset();
      // The attempt number starts at 1 and counts loads that came due, so a load replaced while
      // waiting does not count.
      outgoing_.push_back({Job::Kind::Load, id, u.format, ++u.loadsStarted, u.unit->adUnitId()});
    }
  }
  if (shown_ && shown_->endsAt <= now + kTimeSlack) EndShow(true);
  HandOver();

  std::vector<Event> arrived;
  {
    const std::lock_guard lock(mutex_);
    // The events are moved to a local list so that handlers run without the lock and outside the
    // loop over units_; they may therefore create or destroy units.
    arrived.swap(events_);
  }
  for (const Event& e : arrived) Dispatch(e);
  RefreshViews();
}

void SimulatedAdsSdk::HandOver() {
  if (outgoing_.empty()) return;
#ifdef __EMSCRIPTEN__
  // The browser build has no threads: the server's answers are made here, the same answers in
  // the same frame as the server thread gives them elsewhere.
  for (const Job& j : outgoing_) Answer(j, events_);
  outgoing_.clear();
#else
  std::unique_lock lock(mutex_);
  for (Job& j : outgoing_) jobs_.push_back(std::move(j));
  // posted_ and answered_ are running totals that are not reset. With 3 jobs answered and 2 more
  // posted, the wait ends when answered_ reaches 5, even if the server's notification came before
  // the wait began.
  posted_ += outgoing_.size();
  outgoing_.clear();
  wake_.notify_one();
  // Waiting releases the mutex, which lets the server take the jobs.
  done_.wait(lock, [this] { return answered_ == posted_; });
#endif
}

void SimulatedAdsSdk::Dispatch(const Event& e) {
  auto it = units_.find(e.unit);
  if (it == units_.end()) return;  // the unit has gone meanwhile
  UnitState& u = it->second;
  AdUnit& unit = *u.unit;
  switch (e.kind) {
    case Event::Kind::Loaded:
      // Set before the handlers run, so that one of them can call Show at once.
      u.loaded = true;
      unit.OnAdLoaded.Raise(unit, AdEventArgs{});
      break;
    case Event::Kind::FailedToLoad:
      unit.OnAdFailedToLoad.Raise(unit, AdError{e.message});
      break;
    case Event::Kind::EarnedReward:
      if (auto* rewarded = dynamic_cast<RewardedAd*>(&unit))
        rewarded->OnUserEarnedReward.Raise(unit, AdReward{"revive", 1});
      break;
    case Event::Kind::Closed:
      if (auto* full = dynamic_cast<FullScreenAd*>(&unit)) full->OnAdClosed.Raise(unit, {});
      break;
  }
}

// ---------------------------------------------------------------- the ad server (its thread)

void SimulatedAdsSdk::Serve() {
  // The lock is held except while waiting, so jobs are answered under it and the main thread sees
  // a batch only when it is complete.
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    // Stopping takes precedence over jobs still queued.
    if (stop_) return;
    while (!jobs_.empty()) {
      const Job job = std::move(jobs_.front());
      jobs_.pop_front();
      Answer(job, events_);
      ++answered_;
    }
    done_.notify_all();
  }
}

// Reads only the job and the constant options, so either thread can run it and get the same
// answers.
void SimulatedAdsSdk::Answer(const Job& job, std::vector<Event>& out) const {
  switch (job.kind) {
    case Job::Kind::Load:
      if (job.adUnitId.empty()) {
        out.push_back({Event::Kind::FailedToLoad, job.unit, "no ad unit identifier"});
      } else if (job.attempt <= options_.failLoads) {
        // Attempts count from 1: with failLoads 2, the first and second loads fail and the third
        // succeeds.
        out.push_back({Event::Kind::FailedToLoad, job.unit, "no fill"});
      } else {
        out.push_back({Event::Kind::Loaded, job.unit, {}});
      }
      break;
    case Job::Kind::Watched:
      // The reward comes before the closing, so a closing handler already knows whether it was
      // earned.
      if (job.format == Format::Rewarded) out.push_back({Event::Kind::EarnedReward, job.unit, {}});
      out.push_back({Event::Kind::Closed, job.unit, {}});
      break;
    case Job::Kind::Closed:
      out.push_back({Event::Kind::Closed, job.unit, {}});
      break;
  }
}

// ---------------------------------------------------------------- what it draws (main thread)

void SimulatedAdsSdk::BuildOverlay() {
  Engine& e = engine_;
  Object* root = e.CreateObject("AdOverlay");
  auto* rt = root->AddComponent<RectTransform>();
  Stretch(*rt);
  rt->sortingOrder = kOverlayOrder;
  e.DontDestroyOnLoad(root);
  Object* back = e.CreateObject("AdBackdrop", root);
  auto* backRect = back->AddComponent<RectTransform>();
  Stretch(*backRect);
  backRect->fillScreen = true;
  back->AddComponent<UiImage>(Sprite{}, Color{0.06f, 0.07f, 0.12f, 1});

  Object* card = UiChild(e, root, "AdCard", {0.5f, 0.5f}, {0, 20}, {680, 380});
  // Upright, the card takes the width there is.
  card->GetComponent<RectTransform>()->narrow =
      RectTransform::Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {350, 380}};
  card->AddComponent<UiImage>(Sprite{}, Color{0.98f, 0.78f, 0.22f, 1});
  Object* band = UiChild(e, card, "AdCardBand", {0.5f, 1}, {0, -50}, {680, 100});
  band->AddComponent<UiImage>(Sprite{}, Color{0.85f, 0.3f, 0.25f, 1});
  Object* title = UiChild(e, card, "AdTitle", {0.5f, 0.5f}, {0, -70}, {640, 80});
  AddText(title, "AD", 60, {0.12f, 0.1f, 0.08f, 1});
  AddText(UiChild(e, card, "AdBody", {0.5f, 0.5f}, {0, 10}, {640, 50}), "A SIMULATED ADVERT", 28,
          {0.12f, 0.1f, 0.08f, 1});
  AddText(UiChild(e, band, "AdBandText", {0.5f, 0.5f}, {}, {640, 60}), "YOUR PRODUCT HERE", 30,
          {1, 1, 1, 1});

  // Left empty here; Show calls RefreshViews right after building, which fills in the text.
  Object* countdown = UiChild(e, root, "AdCountdown", {0, 0}, {150, 56}, {260, 60});
  AddText(countdown, "", 30, {1, 1, 1, 1});
  Object* close = UiChild(e, root, "AdCloseButton", {1, 0}, {-64, 64}, {80, 80});
  close->AddComponent<UiImage>(Sprite{}, Color{0.2f, 0.22f, 0.28f, 1});
  auto* button = close->AddComponent<UiButton>();
  button->onClick.push_back([this] { CloseEarly(); });
  AddText(UiChild(e, close, "AdCloseLabel", {0.5f, 0.5f}, {}, {80, 80}), "X", 40, {1, 1, 1, 1});

  overlay_ = root;
  title_ = title;
  countdown_ = countdown;
}

// One strip of fixed size and place serves all banner units, whatever size and position
// CreateBanner was given.
void SimulatedAdsSdk::BuildBanner() {
  Engine& e = engine_;
  Object* root = e.CreateObject("AdBanner");
  auto* rt = root->AddComponent<RectTransform>();
  Anchor(*rt, {0.5f, 0}, {0, 25}, {320, 50});
  rt->sortingOrder = kBannerOrder;
  e.DontDestroyOnLoad(root);
  root->AddComponent<UiImage>(Sprite{}, Color{0.98f, 0.98f, 0.95f, 1});
  Object* edge = UiChild(e, root, "AdBannerEdge", {0.5f, 1}, {0, -2}, {320, 4});
  edge->AddComponent<UiImage>(Sprite{}, Color{0.85f, 0.3f, 0.25f, 1});
  AddText(UiChild(e, root, "AdBannerText", {0.5f, 0.5f}, {}, {300, 40}), "SIMULATED BANNER AD", 20,
          {0.15f, 0.15f, 0.2f, 1});
  banner_ = root;
}

// Safe to repeat: it builds the banner when first needed and switches objects only when their
// state differs. It runs after state changes and once per DeliverEvents, which keeps the countdown
// moving.
void SimulatedAdsSdk::RefreshViews() {
  bool bannerShown = false;
  for (const auto& [id, u] : units_) {
    // A single loaded banner that is not hidden is enough to keep the shared strip up.
    if (u.format == Format::Banner && u.loaded && !u.bannerHidden) bannerShown = true;
  }
  if (bannerShown && !banner_) BuildBanner();
  if (Object* b = banner_.get(); b && b->activeSelf() != bannerShown) b->SetActive(bannerShown);

  Object* overlay = overlay_.get();
  if (!overlay) return;
  if (overlay->activeSelf() != shown_.has_value()) overlay->SetActive(shown_.has_value());
  if (!shown_) return;
  const double left = std::max(0.0, shown_->endsAt - engine_.realTime());
  // Rounds up, so 4.2 seconds left reads 5 and the last second reads 1. The slack keeps a
  // remainder of 4.0000000001 from reading 5.
  const auto seconds = static_cast<int32_t>(std::ceil(left - kTimeSlack));
  if (UiText* t = countdown_ ? countdown_->GetComponent<UiText>() : nullptr) {
    t->text =
        (shown_->format == Format::Rewarded ? "REWARD IN " : "AD ENDS IN ") + FormatInt(seconds);
  }
}
