#pragma once
// An ads SDK the test drives by hand: it records what the game asks of each unit (loads with the
// game time they came at, shows, the banner's hiding) and raises a unit's events when the test
// says, on the main thread, as DeliverEvents would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ads_sdk.h"
#include "platform/objects/engine.h"

class FakeAdsSdk : public AdsSdk {
 public:
  struct Unit {
    std::string kind;  // "interstitial", "rewarded" or "banner"
    std::string id;
    std::vector<double> loads;  // game time of each LoadAd
    int shows = 0;
    bool loaded = false;
    bool hidden = false;
    AdUnit* unit = nullptr;  // none once the game has destroyed it
  };

  explicit FakeAdsSdk(Engine& engine) : engine_(engine) {}

  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& id) override {
    return std::make_unique<FullScreen<InterstitialAd>>(*this, Add("interstitial", id));
  }
  std::unique_ptr<RewardedAd> CreateRewarded(const std::string& id) override {
    return std::make_unique<FullScreen<RewardedAd>>(*this, Add("rewarded", id));
  }
  std::unique_ptr<BannerView> CreateBanner(const std::string& id, AdSize, AdPosition) override {
    return std::make_unique<Banner>(*this, Add("banner", id));
  }
  void DeliverEvents() override {}
  bool CoversScreen() const override { return false; }

  // Every unit made so far, in order.
  std::vector<std::shared_ptr<Unit>> units;
  // The live unit of that kind; nullptr when there is none.
  Unit* Live(const std::string& kind) const {
    for (const auto& u : units)
      if (u->kind == kind && u->unit) return u.get();
    return nullptr;
  }

  // The unit's pending load ends.
  static void Loads(Unit& u) {
    u.loaded = true;
    u.unit->OnAdLoaded.Raise(*u.unit, {});
  }
  static void Fails(Unit& u) { u.unit->OnAdFailedToLoad.Raise(*u.unit, AdError{"no fill"}); }
  static void Rewards(Unit& u) {
    auto* r = dynamic_cast<RewardedAd*>(u.unit);
    ASSERT_NE(r, nullptr);
    r->OnUserEarnedReward.Raise(*u.unit, AdReward{"coins", 10});
  }

 private:
  std::shared_ptr<Unit> Add(const std::string& kind, const std::string& id) {
    units.push_back(std::make_shared<Unit>());
    units.back()->kind = kind;
    units.back()->id = id;
    return units.back();
  }

  template <class Base>
  class Recorded : public Base {
   public:
    Recorded(FakeAdsSdk& sdk, std::shared_ptr<Unit> u) : Base(u->id), sdk_(sdk), u_(std::move(u)) {
      u_->unit = this;
    }
    ~Recorded() override { u_->unit = nullptr; }
    void LoadAd(const AdRequest&) override {
      u_->loaded = false;
      u_->loads.push_back(sdk_.engine_.time());
    }

   protected:
    FakeAdsSdk& sdk_;
    std::shared_ptr<Unit> u_;
  };
  template <class Base>
  class FullScreen : public Recorded<Base> {
   public:
    using Recorded<Base>::Recorded;
    bool IsLoaded() const override { return this->u_->loaded; }
    void Show() override {
      if (!this->u_->loaded) return;
      this->u_->loaded = false;
      ++this->u_->shows;
    }
  };
  class Banner : public Recorded<BannerView> {
   public:
    using Recorded<BannerView>::Recorded;
    void Show() override { u_->hidden = false; }
    void Hide() override { u_->hidden = true; }
  };

  Engine& engine_;
};
