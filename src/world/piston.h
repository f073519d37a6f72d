#pragma once
// A piston block: when the figure bounces on it, its head (first child) rises for a moment.
#include "platform/objects/component.h"

class Piston : public Component {
 public:
  COMPONENT_CLONE(Piston)
  static constexpr float kRaise = 0.06f;
  static constexpr float kResetAfter = 0.4f;

  void ChangeSprite();

 private:
  Routine WaitAndResetSprite();
};
