#include "core/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "core/controller.h"
#include "core/layout.h"
#include "platform/objects/engine.h"
#include "platform/objects/require.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"

void FollowCamera::RemapReferences(const RefMap& map) {
  player = map.Map(player);
  sky = map.Map(sky);
}

void FollowCamera::Awake() {
  cam = engine().mainCamera();
}

void FollowCamera::LateUpdate() {
  Camera* camera = cam.get();
  if (!REQUIRE(camera)) return;
  Object& view = camera->object();

  if (engine().sceneName() == "Level") {
    // Closes a share of the gap each frame, proportional to it: quick when far, gentle when near.
    // The figure ends 0.75 below the centre of the view.
    if (const Object* figure = player.get()) {
      const Vec3 c = view.position();
      const Vec3 p = figure->position();
      const float dt = engine().deltaTime();
      distX = dt * ((c.x - p.x) * 3);
      distY = dt * ((c.y - p.y - 0.75f) * 5);
      view.SetPosition({c.x - distX, c.y - distY, -10});
    }
    // The clouds trail the camera (a parallax).
    if (Object* clouds = sky.get()) {
      const Vec3 c = view.position();
      clouds->SetPosition({c.x * 0.8f, c.y * 0.8f, 0});
    }
  }

  // The sky: bluest at noon, greyer and darker towards midnight. The brightness eases towards its
  // goal by 1% a frame, so a jump of the clock (sleeping) dawns over a few seconds.
  const Controller* controller = Controller::Of(engine());
  if (!REQUIRE(controller)) return;
  const float d = std::fabs(controller->state().time - 12);
  const float a = d * -85 / 100 + 6;
  bgDiff = a < 0.15f ? 0.15f : std::min(a, 1.0f);
  const Object* back = view.child(layout::camera::kSky);
  auto* art = back ? back->GetComponent<SpriteRenderer>() : nullptr;
  if (!REQUIRE(art)) return;
  const Hsv now = RGBToHSV(art->color);
  h = now.h;
  s = now.s;
  v = now.v;
  const float brightness = v + (bgDiff - v) / 100;
  art->color = HSVToRGB(d / 100 / 5 + 0.56f, d / -50 + 0.79f, brightness, 1);
  // The clear colour shows past the edges of the sky sprite; keep them the same.
  camera->backgroundColor = art->color;
  // The world is lit as brightly as the sky: full by day, dim at night (the sky, the sun and the
  // moon are drawn unlit). The title menu is always in daylight.
  constexpr float kNightLight = 0.4f, kNightSky = 0.15f;
  const float daylight = std::clamp((brightness - kNightSky) / (1 - kNightSky), 0.0f, 1.0f);
  camera->lightLevel =
      engine().sceneName() == "Level" ? kNightLight + (1 - kNightLight) * daylight : 1.0f;
}
