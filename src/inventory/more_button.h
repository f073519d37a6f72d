#pragma once
// The more button ("MoreItemButton"): opens and closes the long inventory page together with the
// panel of the station the player stands at (chest, crafting table or furnace).
#include "platform/component.h"

class MoreButton : public Component {
 public:
  COMPONENT_CLONE(MoreButton)
  void ButtonMore();
};
