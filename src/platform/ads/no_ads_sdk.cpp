/*
 * Stands in for an ads SDK where there are no ads. The factory methods return real units that keep
 * their identifier but do nothing, so callers need no null test.
 */
#include "platform/ads/no_ads_sdk.h"

namespace {

class SilentInterstitial : public InterstitialAd {
 public:
  explicit SilentInterstitial(const std::string& id) : InterstitialAd(id) {}
  // Raises neither OnAdLoaded nor OnAdFailedToLoad, so game flow must not wait for either.
  void LoadAd(const AdRequest&) override {}
  bool IsLoaded() const override { return false; }
  void Show() override {}
};

class SilentRewarded : public RewardedAd {
 public:
  explicit SilentRewarded(const std::string& id) : RewardedAd(id) {}
  void LoadAd(const AdRequest&) override {}
  bool IsLoaded() const override { return false; }
  // No reward or closing event follows, so anything granted in those handlers is not granted here.
  void Show() override {}
};

class SilentBanner : public BannerView {
 public:
  explicit SilentBanner(const std::string& id) : BannerView(id) {}
  void LoadAd(const AdRequest&) override {}
  void Show() override {}
  void Hide() override {}
};

}  // namespace

std::unique_ptr<InterstitialAd> NoAdsSdk::CreateInterstitial(const std::string& adUnitId) {
  return std::make_unique<SilentInterstitial>(adUnitId);
}

std::unique_ptr<RewardedAd> NoAdsSdk::CreateRewarded(const std::string& adUnitId) {
  return std::make_unique<SilentRewarded>(adUnitId);
}

std::unique_ptr<BannerView> NoAdsSdk::CreateBanner(const std::string& adUnitId, AdSize,
                                                   AdPosition) {
  return std::make_unique<SilentBanner>(adUnitId);
}
