#pragma once
// Marks the on-screen joystick the figure walks by; it has no behaviour of its own.
#include "platform/objects/component.h"

class Joy : public Component {
 public:
  COMPONENT_CLONE(Joy)
};
