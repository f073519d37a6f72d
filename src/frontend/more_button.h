#pragma once
// The more button ("MoreItemButton"): opens and closes the long inventory page together with the
// panel of the station the player stands at (chest, crafting table or furnace).
#include "platform/objects/component.h"

class MoreButton : public Component {
 public:
  COMPONENT_CLONE(MoreButton)
  void ButtonMore();

 private:
  // Opening and closing the page each offer the rate-limited interstitial (not in the editor).
  void OfferInterstitial();
};
