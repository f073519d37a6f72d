#pragma once
// A crop (wheat, carrot, melon) that ripens by itself: from its first frame it shows its growing
// look, and after a random 45 to 75 seconds its ripe look. `grow` is true once ripe (a ripe crop
// yields more when broken, and the save keeps it); `loaded` marks a crop that a load restored ripe,
// whose ripe look the start must keep. Nothing of the wait is saved: every copy starts it afresh.
#include "core/ripeness.h"
#include "platform/objects/component.h"

class GrowItem : public Behaviour, public Ripeness {
 public:
  COMPONENT_CLONE(GrowItem)
  static constexpr float kGrowMin = 45;  // seconds, both ends possible
  static constexpr float kGrowMax = 75;

  bool grow = false;
  bool loaded = false;

  bool ripe() const override { return grow; }
  void RestoreRipeness(bool ripe) override {
    grow = ripe;
    if (ripe) loaded = true;
  }

  void Start() override;
  // Shows the ripe look (on a crop) and marks the crop ripe.
  void GrowFinish();

 private:
  Routine GrowPlant();
};
