#pragma once
// An egg lying as a loose item. One thrown by the player cracks on the first block it meets, and
// one time in four a chicken hatches there; a laid egg never cracks.
#include <cstdint>

#include "platform/objects/component.h"

class Egg : public Component {
 public:
  COMPONENT_CLONE(Egg)
  static constexpr int32_t kHatchOdds = 4;  // one egg in this many hatches

  bool dropped = false;     // thrown by the player (Inventory::DropItem)
  bool triedCrack = false;  // has met its block

  void OnCollisionEnter(const Collision& collision) override;
};
