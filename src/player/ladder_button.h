#pragma once
// The on-screen ladder button: while it (or the up key) is held and the figure touches a ladder,
// the figure climbs at a steady speed.
#include "platform/objects/component.h"

class LadderButton : public Behaviour {
 public:
  COMPONENT_CLONE(LadderButton)
  static constexpr float kClimbSpeed = 6;
  bool canGo = false;  // the button is held

  bool HandlesPointer() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void Update() override;
};
