#pragma once
// The drag icon: shows the dragged item and follows the mouse or the one finger that started the
// drag, in world coordinates at depth 0. Its sprite is hidden whenever its object is.
#include <optional>

#include "platform/objects/component.h"
#include "platform/objects/input.h"
#include "platform/objects/math_types.h"

class MoverInventory : public Behaviour {
 public:
  COMPONENT_CLONE(MoverInventory)
  bool followMouse = true;
  std::optional<Touch> touchInfo;
  bool follow = false;

  void FollowMouse(Vec2 setPos);
  void FollowTouch(const Touch& touch, Vec2 setPos);
  void Update() override;
  void OnDisable() override;

 private:
  void PlaceAt(Vec2 screen);
  void ShowSprite(bool shown);
};
