#include "core/sun_moon.h"

#include <cmath>
#include <numbers>

#include "core/controller.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/camera.h"

void SunMoon::Update() {
  const Camera* cam = engine().mainCamera();
  const Controller* controller = Controller::Of(engine());
  if (!cam || !controller) return;
  // A full turn a day; the offset puts the sun on top at noon and the moon at midnight.
  degrees = controller->state().time / 24 * 360;
  const float a = (degrees + plusDegress) * std::numbers::pi_v<float> / 180;
  // The ellipse's centre drifts with the camera at 0.8 of its pace (a parallax) and sits 8 below
  // it.
  const Vec3 c = cam->object().position();
  newPos = {c.x * 0.8f + std::cos(a) * 10, c.y - 8 + std::sin(a) * 17, 0};
  const Vec3 p = object().position();
  diff = newPos - p;
  // Halfway there each frame; once close enough it stays put.
  if (std::fabs(diff.x) > 0.005f || std::fabs(diff.y) > 0.005f) {
    object().SetPosition({p.x + diff.x * 0.5f, p.y + diff.y * 0.5f, 0});
  }
}
