#pragma once
// A mushroom sapling: a random 60 to 85 seconds after it is created it grows into a giant mushroom
// (a passable stem of two blocks under a three-row cap, plant_growth.h), retrying every 8 seconds
// while the cell above it is taken.
#include "platform/objects/component.h"

class Mushroom : public Component {
 public:
  COMPONENT_CLONE(Mushroom)
  void Awake() override;

 private:
  Routine MushroomGrowUp(float waitTime);
};
