#pragma once
// The revive button of the game-end screen: starts the rewarded ad, whose reward revives the
// player (Admob::HandleUserEarnedReward).
#include "platform/objects/component.h"

class WatchAdButton : public Component {
 public:
  COMPONENT_CLONE(WatchAdButton)
  void WatchAd();
};
