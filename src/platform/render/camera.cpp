/*
 * Maps between screen pixels and world units by scaling around the view centre and flipping y,
 * with every conversion sharing PixelsPerUnit and center.
 */
#include "platform/render/camera.h"

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/render_world.h"

namespace {
constexpr float kMinOrthographicSize = 1e-3f;
}  // namespace

float Camera::PixelsPerUnit() const {
  // A zero, negative or NaN size falls back to the minimum, so the division below stays finite.
  const float size =
      orthographicSize > kMinOrthographicSize ? orthographicSize : kMinOrthographicSize;
  const float h = engine().screenSize().y;
  // A zero height counts as 1, which keeps the scale above zero for callers that divide by it.
  return (h > 0 ? h : 1) / (2 * size);
}

Vec2 Camera::center() const {
  return object().position().xy();
}

Vec2 Camera::ScreenToWorld(Vec2 screen) const {
  const Vec2 half = engine().screenSize() * 0.5f;
  const float ppu = PixelsPerUnit();
  const Vec2 c = center();
  // With 50 pixels per unit at 1280x720, pixel (740, 310) is 2 units right of and 1 above the
  // centre.
  return {c.x + (screen.x - half.x) / ppu, c.y - (screen.y - half.y) / ppu};
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  const Vec2 half = engine().screenSize() * 0.5f;
  const float ppu = PixelsPerUnit();
  const Vec2 c = center();
  return {half.x + (world.x - c.x) * ppu, half.y - (world.y - c.y) * ppu};
}

Rect Camera::ViewRect() const {
  const Vec2 screen = engine().screenSize();
  const float ppu = PixelsPerUnit();
  const float w = screen.x / ppu, h = screen.y / ppu;
  const Vec2 c = center();
  return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

void Camera::Awake() {
  engine().renderWorld().AddCamera(*this);
}

void Camera::OnDestroy() {
  engine().renderWorld().RemoveCamera(*this);
}
