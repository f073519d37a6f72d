#pragma once
// A tree sapling: a random 60 to 85 seconds after it is created it grows into a tree (a passable
// trunk of two wood blocks under a crown of leaves, plant_growth.h), retrying every 8 seconds while
// the cell above it is taken.
#include "platform/objects/component.h"

class Tree : public Component {
 public:
  COMPONENT_CLONE(Tree)
  void Awake() override;

 private:
  Routine TreeGrowUp(float waitTime);
};
