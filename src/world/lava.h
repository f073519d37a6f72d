#pragma once
// A lava block: when created, it hands itself to the water blocks of its own row within two cells,
// which then make stone between them (Water).
#include "platform/objects/component.h"

class Lava : public Component {
 public:
  COMPONENT_CLONE(Lava)
  static constexpr float kWaterReach = 3.2f;  // half the strip's width
  static constexpr float kStripHalfHeight = 0.1f;

  void Awake() override;
};
