#pragma once
// Growth state of crops, saplings and leaves: `grow` is true once ripe; `loaded` marks a crop
// restored ripe from a saved game.
#include "platform/component.h"

class GrowItem : public Behaviour {
 public:
  COMPONENT_CLONE(GrowItem)
  bool grow = false;
  bool loaded = false;
};
