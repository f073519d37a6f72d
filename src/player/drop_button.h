#pragma once
// The drop button: throws one item of the selected stack, unless the player is asleep.
#include "platform/objects/component.h"

class DropButton : public Component {
 public:
  COMPONENT_CLONE(DropButton)
  void ButtonDrop();
};
