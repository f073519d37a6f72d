#pragma once
// The on-screen joystick: a round pad on a UI object with a RectTransform, its knob in child 0.
//
// A press on the pad captures that pointer (the mouse, or one finger); while it is held, every
// frame the stick reads the pointer's position and reports
//   axes = (pointer - centre of the pad) / radius,   radius = half the pad's width,
// with y pointing up, clamped to the unit circle, and 0 on both axes inside the dead zone. The
// value is written to Input::SetScreenJoystick and the knob follows the (clamped) pointer. Letting
// go (release event, finger lifted or cancelled, mouse button up) centres the knob and hands the
// joystick back to the gamepad stick (SetScreenJoystick(nullopt)).
//
// It runs before other behaviours, so their Update sees this frame's position.
#include <optional>

#include "platform/objects/component.h"
#include "platform/objects/math_types.h"

class VirtualJoystick : public Behaviour {
 public:
  COMPONENT_CLONE(VirtualJoystick)
  static constexpr int kExecutionOrder = -1000;

  float deadZone = 0.1f;  // offsets shorter than this (in radii) read as 0

  int ExecutionOrder() const override { return kExecutionOrder; }
  bool HandlesPointer() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void Update() override;
  void OnDisable() override;

  // The stick's value: 0 while not held.
  Vec2 axes() const { return axes_; }
  bool held() const { return pointer_.has_value(); }
  // The captured pointer: -1 the mouse, else a finger id (meaningful only while held).
  int pointerId() const { return pointer_.value_or(-1); }

 private:
  void Track(Vec2 screen);
  void Release();
  void MoveKnob(Vec2 screenOffset);

  std::optional<int> pointer_;
  Vec2 axes_;
  std::optional<Vec2> knobRest_;  // the knob's own offset, taken on first use
};
