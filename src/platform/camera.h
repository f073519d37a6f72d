#pragma once
#include "platform/component.h"
#include "platform/math_types.h"
// Orthographic camera (placeholder until the rendering service is written).
class Camera : public Component {
 public:
  COMPONENT_CLONE(Camera)
  Vec2 ScreenToWorld(Vec2 screen) const { return screen; }
  Vec2 WorldToScreen(Vec2 world) const { return world; }
};
