#pragma once
// A TNT block: lit as soon as it is created (placed or loaded), it explodes 3.5 s later. The blast
// removes the world's blocks, chickens and loose items within 4 units, without drops, and hurts and
// throws back the figure; the spent TNT leaves the world at once and is gone 2 s later, when its
// sound has played out.
#include "platform/objects/component.h"

class Tnt : public Component {
 public:
  COMPONENT_CLONE(Tnt)
  static constexpr float kFuse = 3.5f;
  static constexpr float kRadius = 4;
  static constexpr float kDamage = 35;
  static constexpr float kThrow = 9500;
  static constexpr float kAfterglow = 2;  // seconds the effect and the spent TNT remain

  // Burning: created and not yet exploded (state dump).
  bool lit = false;

  void Awake() override;  // lights the fuse
  void Explode();

 private:
  Routine ExplodeEnum();
};
