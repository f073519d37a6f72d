#pragma once
// Moves the main camera after the player figure (in "Level") and tints the sky by the clock (in
// both scenes).
#include "platform/objects/component.h"
#include "platform/objects/object.h"

class Camera;

class FollowCamera : public Behaviour {
 public:
  COMPONENT_CLONE(FollowCamera)
  void RemapReferences(const RefMap& map) override;

  Ref<Camera> cam;
  ObjRef player;
  ObjRef sky;
  float distX = 0, distY = 0;
  float bgDiff = 0;
  float h = 0, s = 0, v = 0;

  void Awake() override;
  void LateUpdate() override;
};
