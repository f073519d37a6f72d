#pragma once
// The kill zone below the world: whatever falls into it is removed (items, eggs, chickens), and
// the figure falling into it ends the game.
#include "platform/objects/component.h"

class DeleteArea : public Component {
 public:
  COMPONENT_CLONE(DeleteArea)
  void OnCollisionEnter(const Collision& collision) override;
};
