/*
 * Turns one captured pointer into joystick axes and a knob position. A press captures the pointer,
 * Update then polls the input for it each frame, and both paths go through Track. Every way of
 * losing the pointer ends in Release, which clears the capture, the axes and the knob offset
 * together.
 */
#include "platform/ui/virtual_joystick.h"

#include "platform/objects/engine.h"
#include "platform/objects/input.h"
#include "platform/objects/object.h"
#include "platform/ui/rect_transform.h"

void VirtualJoystick::OnPointerDown(const PointerEvent& e) {
  if (pointer_) return;  // another pointer already holds the stick
  pointer_ = e.pointerId;
  Track({e.x, e.y});
}

void VirtualJoystick::OnPointerUp(const PointerEvent& e) {
  if (pointer_ && *pointer_ == e.pointerId) Release();
}

void VirtualJoystick::OnDisable() {
  if (pointer_) Release();
}

void VirtualJoystick::Update() {
  if (!pointer_) return;
  const Input& in = engine().input();
  if (*pointer_ < 0) {
    if (!in.mouseHeld()) return Release();
    return Track(in.mousePosition());
  }
  for (const Touch& t : in.touches()) {
    if (t.fingerId != *pointer_) continue;
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return Release();
    return Track(t.position);
  }
  Release();  // the finger is gone
}

void VirtualJoystick::Track(Vec2 screen) {
  const auto* rt = object().GetComponent<RectTransform>();
  const Rect r = rt ? rt->ScreenRect() : Rect{};
  const float radius = r.w * 0.5f;
  Vec2 v;
  Vec2 knob;
  if (radius > 0) {
    const Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    v = (screen - centre) * (1 / radius);
    v.y = -v.y;  // screen y grows downwards
    const float len = v.Length();
    // With radius 100, a pointer 150 to the right has length 1.5 and is cut to 1, so the knob
    // stops at 100.
    if (len > 1) v = v * (1 / len);
    knob = {v.x * radius, -v.y * radius};
    // Comes after the knob is computed, so the knob still follows small movements that read as 0.
    if (len < deadZone) v = {};
  }
  axes_ = v;
  engine().input().SetScreenJoystick(axes_);
  MoveKnob(knob);
}

void VirtualJoystick::Release() {
  pointer_.reset();
  axes_ = {};
  engine().input().SetScreenJoystick(std::nullopt);
  MoveKnob({});
}

void VirtualJoystick::MoveKnob(Vec2 screenOffset) {
  Object* knob = object().child(0);
  auto* rt = knob ? knob->GetComponent<RectTransform>() : nullptr;
  if (!rt) return;
  // Must be taken before the first write below, or offsets would add up from frame to frame.
  if (!knobRest_) knobRest_ = rt->offset;
  const float scale = rt->CanvasScale();
  rt->offset = *knobRest_ + (scale > 0 ? screenOffset * (1 / scale) : Vec2{});
}
