#include "scenes/ui_factory.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/rect_transform.h"
#include "platform/render_world.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"

Object* MakeCanvas(Engine& e, const std::string& name) {
  Object* canvas = e.CreateObject(name);
  Stretch(*canvas->AddComponent<RectTransform>());
  return canvas;
}

Object* MakeUiObject(Engine& e, Object* parent, const std::string& name, Vec2 anchor, Vec2 offset,
                     Vec2 size) {
  Object* o = e.CreateObject(name, parent);
  Anchor(*o->AddComponent<RectTransform>(), anchor, offset, size);
  return o;
}

Object* MakeFullScreen(Engine& e, Object* parent, const std::string& name) {
  Object* o = e.CreateObject(name, parent);
  Stretch(*o->AddComponent<RectTransform>());
  return o;
}

Object* MakeImage(Engine& e, Object* parent, const std::string& name, const Sprite& sprite,
                  Color color, Vec2 anchor, Vec2 offset, Vec2 size) {
  Object* o = MakeUiObject(e, parent, name, anchor, offset, size);
  o->AddComponent<UiImage>(sprite, color);
  return o;
}

Object* MakeText(Engine& e, Object* parent, const std::string& name, const std::string& text,
                 int fontSize, Vec2 anchor, Vec2 offset, Vec2 size) {
  Object* o = MakeUiObject(e, parent, name, anchor, offset, size);
  auto* t = o->AddComponent<UiText>(text, fontSize);
  t->outline = true;
  return o;
}

Object* MakeButton(Engine& e, Object* parent, const std::string& name, const std::string& label,
                   const Sprite& icon, Vec2 anchor, Vec2 offset, Vec2 size) {
  Object* b =
      MakeImage(e, parent, name, Art(e, "button"), Color{1, 1, 1, 0.92f}, anchor, offset, size);
  b->AddComponent<BoxCollider>(size);
  b->AddComponent<UiButton>();
  if (icon) {
    const float side = std::min(size.x, size.y) * 0.6f;
    MakeImage(e, b, name + "Icon", icon, {}, {0.5f, 0.5f}, {}, {side, side});
  }
  if (!label.empty()) {
    MakeText(e, b, name + "Label", label, static_cast<int>(std::min(30.0f, size.y * 0.4f)),
             {0.5f, 0.5f}, {}, size);
  }
  return b;
}

Sprite Art(Engine& e, const std::string& name) {
  return e.renderWorld().sprites().Get(name);
}

Object* MakeMainCamera(Engine& e, Vec2 at) {
  constexpr Color kDaySky{0.42f, 0.68f, 0.93f, 1};
  Object* cam = e.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->SetPosition({at.x, at.y, -10});
  cam->AddComponent<Camera>()->backgroundColor = kDaySky;
  // The sky background, tinted by the clock; far behind everything and wider than any screen.
  Object* sky = e.CreateObject("Sky", cam);
  sky->SetLocalPosition({0, 0, 60});
  sky->SetLocalScale({160, 60, 1});
  auto* art = sky->AddComponent<SpriteRenderer>(Sprite::Solid("sky", 1, 1, 0xffffffff, 1), kDaySky);
  art->sortingOrder = -100;
  return cam;
}

const std::vector<Color>& StickColors() {
  static const std::vector<Color> colors = {{0.16f, 0.16f, 0.2f, 1},
                                            {0.86f, 0.2f, 0.18f, 1},
                                            {0.2f, 0.42f, 0.92f, 1},
                                            {0.2f, 0.7f, 0.3f, 1}};
  return colors;
}
