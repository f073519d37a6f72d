#pragma once
// The ads SDK of a program without ads (desktop, and whenever no other is chosen): its units never
// load and never report anything, and every call does nothing.
#include "platform/ads/ads_sdk.h"

class NoAdsSdk : public AdsSdk {
 public:
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::unique_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
  std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;
  void DeliverEvents() override {}
  bool CoversScreen() const override { return false; }
};
