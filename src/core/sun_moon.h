#pragma once
// The sun or the moon: moves on an ellipse around a point below the camera as the clock turns,
// closing half the distance to its place on the ellipse each frame.
#include "platform/objects/component.h"
#include "platform/objects/math_types.h"

class SunMoon : public Behaviour {
 public:
  COMPONENT_CLONE(SunMoon)
  float plusDegress = 270;  // 270: highest at noon (the sun); 90: highest at midnight (the moon)
  float degrees = 0;
  Vec3 newPos;
  Vec3 diff;

  void Update() override;
};
