/*
 * Builds the UI pieces and the sky decoration that scenes are assembled from. MakeUiObject is the
 * base: MakeImage adds a picture to it, MakeText adds outlined text, and MakeButton extends an
 * image with a hit box, an icon and a label. Sprites named in code go through Art, which ties them
 * to the list checked at load. The sky pieces are layered by sorting order: background at -100,
 * sun and moon at -60, clouds at -50.
 */
#include "scenes/ui_factory.h"

#include <algorithm>

#include "core/layout.h"
#include "core/sun_moon.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/render_world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/animator.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "scenes/content.h"
#include "scenes/scene_art.h"

Object* MakeCanvas(Engine& e, const std::string& name) {
  Object* canvas = e.CreateObject(name);
  Stretch(*canvas->AddComponent<RectTransform>());
  return canvas;
}

// Places by a single anchor point; MakeFullScreen is the counterpart that stretches over the
// parent instead.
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
  // The hit box takes the same size as the background image, so the whole picture can be pressed.
  b->AddComponent<BoxCollider>(size);
  b->AddComponent<UiButton>();
  if (icon) {
    // The icon is a square with 60% of the shorter side: a 260 by 80 button gets one of 48 by 48.
    // It is added before the label, so the label is child 1 with an icon and child 0 without.
    const float side = std::min(size.x, size.y) * 0.6f;
    MakeImage(e, b, name + "Icon", icon, {}, {0.5f, 0.5f}, {}, {side, side});
  }
  if (!label.empty()) {
    // The font follows the button's height up to a limit of 30: a height of 50 gives 20, while 80
    // would give 32 and is held at 30. The cast drops any fraction.
    MakeText(e, b, name + "Label", label, static_cast<int>(std::min(30.0f, size.y * 0.4f)),
             {0.5f, 0.5f}, {}, size);
  }
  return b;
}

// A name used here must also be listed in kSceneArt, or the check fails even if the sprite is
// loaded.
Sprite Art(Engine& e, const std::string& name) {
  static_cast<void>(REQUIRE(IsSceneArt(name)));  // so that loading the content checks it exists
  return e.renderWorld().sprites().Get(name);
}

// Game code finds some children by index, so the order of creation is part of the contract.
// Inserting a sibling earlier in a builder shifts the later ones and trips this check.
Object* Placed(Object* child, size_t position) {
  static_cast<void>(REQUIRE(child->SiblingIndex() == static_cast<int>(position)));
  return child;
}

Object* MakeMainCamera(Engine& e, Vec2 at) {
  constexpr Color kDaySky{0.42f, 0.68f, 0.93f, 1};
  Object* cam = e.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->SetPosition({at.x, at.y, -10});
  auto* camera = cam->AddComponent<Camera>();
  camera->backgroundColor = kDaySky;
  // Tall enough that the sun at noon and the moon at midnight, 9 units above the view's centre,
  // are in the picture.
  camera->orthographicSize = 10.4f;
  // The sky background, tinted by the clock; far behind everything and wider than any screen.
  Object* sky = Placed(e.CreateObject("Sky", cam), layout::camera::kSky);
  // Relative to the camera at z -10, this puts the sky at world z 50.
  sky->SetLocalPosition({0, 0, 60});
  sky->SetLocalScale({160, 60, 1});
  // A white pixel shows the tint's colour unchanged, so changing the renderer's tint is enough to
  // recolour the sky. The starting tint equals the camera's background colour.
  auto* art = sky->AddComponent<SpriteRenderer>(Sprite::Solid("sky", 1, 1, 0xffffffff, 1), kDaySky);
  art->unlit = true;
  art->sortingOrder = -100;
  return cam;
}

const std::vector<Color>& StickColors() {
  // Chalk first: it stands out against the day sky and the night sky alike.
  static const std::vector<Color> colors = {{0.95f, 0.94f, 0.9f, 1},
                                            {0.14f, 0.14f, 0.18f, 1},
                                            {0.86f, 0.2f, 0.18f, 1},
                                            {0.2f, 0.42f, 0.92f, 1}};
  return colors;
}

// A name without an entry in the content leaves the animator as it was.
void ApplyAnimations(Animator& animator, const Content& content, const std::string& name) {
  auto it = content.animations.find(name);
  if (it == content.animations.end()) return;
  animator.clips = it->second.clips;
  animator.defaultClip = it->second.defaultClip;
}

void MakeSunAndMoon(Engine& e) {
  // The two offsets lie 180 apart, which puts the sun and the moon on opposite sides of their
  // path.
  for (const auto& [name, offset] : {std::pair{"sun", 270.0f}, std::pair{"moon", 90.0f}}) {
    // The name is a plain character pointer here; the std::string makes this compare the text and
    // not the addresses.
    Object* o = e.CreateObject(name == std::string("sun") ? "Sun" : "Moon");
    o->SetLocalScale({1.0f, 1.0f, 1});
    auto* art = o->AddComponent<SpriteRenderer>(Art(e, name));
    art->unlit = true;  // lights of the sky
    art->sortingOrder = -60;
    art->SetDynamic(true);
    o->AddComponent<SunMoon>()->plusDegress = offset;
  }
}

// All clouds hang from one parent with local positions, so moving the returned object shifts them
// together and keeps their spacing.
Object* MakeClouds(Engine& e) {
  Object* clouds = e.CreateObject("Clouds");
  const struct {
    float x, y, scale;
  } placed[] = {{-14, 6, 1.2f}, {-4, 8.5f, 0.9f}, {7, 5.5f, 1.4f}, {17, 9, 1.0f}, {27, 6.5f, 1.1f}};
  for (const auto& p : placed) {
    Object* cloud = e.CreateObject("Cloud", clouds);
    cloud->SetLocalPosition({p.x, p.y, 0});
    cloud->SetLocalScale({p.scale, p.scale, 1});
    auto* art = cloud->AddComponent<SpriteRenderer>(Art(e, "cloud"), Color{1, 1, 1, 0.85f});
    // Sorted in front of the sun and moon at -60, which show faintly through the clouds' 0.85
    // opacity.
    art->sortingOrder = -50;
    art->SetDynamic(true);
  }
  return clouds;
}
