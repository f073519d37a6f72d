#pragma once
#include "platform/component.h"
// Placeholder until the physics service is written.
class Collider : public Component {
 public:
  bool isTrigger = false;
};
