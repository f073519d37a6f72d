#pragma once
// A water block. With lava in its row two cells away it fills the cell between them with stone,
// and again each time that stone is broken, for as long as both blocks exist.
#include "platform/objects/component.h"
#include "platform/objects/object.h"

class Water : public Component {
 public:
  COMPONENT_CLONE(Water)
  static constexpr float kLavaReach = 2.5f;  // radius in which a new water block finds lava
  static constexpr float kStoneEvery = 3;    // seconds between checks of the midpoint
  static constexpr float kMidpointProbe = 0.1f;

  void Awake() override;  // finds the lava around it
  // Starts a stone routine for the lava block of this collider (Lava calls it).
  void CallCreateStone(Collider& coll);

 private:
  Routine CreateStone(Ref<Collider> coll);
};
