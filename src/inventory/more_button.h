#pragma once
// The more button ("MoreItemButton"): opens and closes the long inventory page together with the
// panel of the station the player stands at (chest, crafting table or furnace).
#include "platform/objects/component.h"
#include "platform/objects/object.h"

class Controller;

class MoreButton : public Component {
 public:
  COMPONENT_CLONE(MoreButton)
  void ButtonMore();
  // Closes the chest panel, with the chest's closing sound, when it is shown; the long page stays
  // as it is. Also used when the figure walks away from the chest.
  static void CloseChestPanel(Controller& c);
  // Hides the crafting or furnace panel (the figure left its station); the long page stays.
  static void CloseStationPanel(const ObjRef& panel);

 private:
  // Opening and closing the page each offer the rate-limited interstitial (not in the editor).
  void OfferInterstitial();
};
