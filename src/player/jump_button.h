#pragma once
// The on-screen jump button: a press makes the figure jump.
#include "platform/objects/component.h"

class JumpButton : public Component {
 public:
  COMPONENT_CLONE(JumpButton)
  bool HandlesPointer() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
};
