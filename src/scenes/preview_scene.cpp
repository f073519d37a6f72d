/*
 * Builds a small title screen and a field of falling blocks straight from engine objects, with its
 * own simpler helpers for camera, canvas, text and buttons. Buttons move between the two by scene
 * name, so "Level" and "Menu" must be registered before a press. In the field each behaviour works
 * alone: PreviewPan turns joystick input into camera movement, PreviewClock restarts its own
 * routine to count, and LandingSound answers contacts. They share no state beyond the engine.
 */
#include "scenes/preview_scene.h"

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/number_text.h"
#include "platform/rect_transform.h"
#include "platform/render_world.h"
#include "platform/rigidbody.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "platform/virtual_joystick.h"

namespace {

// Side of a block in world units. It is both the spacing and the collider size of the ground, so
// neighbours meet without gaps.
constexpr float kCell = 1.6f;

Object* MakeCamera(Engine& e, Vec3 at) {
  Object* cam = e.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->SetPosition(at);
  auto* c = cam->AddComponent<Camera>();
  c->backgroundColor = {0.42f, 0.68f, 0.93f, 1};
  return cam;
}

// The root rectangle fills the screen, which makes the children's anchors fractions of it: {0, 0}
// is the top left corner and {1, 1} the bottom right.
Object* MakeCanvas(Engine& e) {
  Object* canvas = e.CreateObject("Canvas");
  Stretch(*canvas->AddComponent<RectTransform>());
  return canvas;
}

// The font size comes last here, while MakeText of the UI factory takes it before the anchor.
Object* MakeText(Engine& e, Object* parent, const std::string& name, const std::string& text,
                 Vec2 anchor, Vec2 offset, Vec2 size, int fontSize) {
  Object* o = e.CreateObject(name, parent);
  Anchor(*o->AddComponent<RectTransform>(), anchor, offset, size);
  auto* t = o->AddComponent<UiText>(text, fontSize);
  t->outline = true;
  return o;
}

Object* MakeButton(Engine& e, Object* parent, const std::string& name, const std::string& label,
                   Vec2 anchor, Vec2 offset, Vec2 size) {
  Object* b = e.CreateObject(name, parent);
  Anchor(*b->AddComponent<RectTransform>(), anchor, offset, size);
  b->AddComponent<UiImage>(e.renderWorld().sprites().Get("button"), Color{1, 1, 1, 0.9f});
  b->AddComponent<UiButton>();
  MakeText(e, b, name + "Label", label, {0.5f, 0.5f}, {}, size, 26);
  return b;
}

// Asks Has first, so a name without art gives a plain 16 by 16 tile in the fallback colour and the
// scene can still be shown.
Sprite SpriteOr(Engine& e, const std::string& name, uint32_t fallback) {
  if (e.renderWorld().sprites().Has(name)) return e.renderWorld().sprites().Get(name);
  return Sprite::Solid(name, 16, 16, fallback);
}

// Plays its object's sound when a solid contact begins, at most once per landing.
class LandingSound : public Component {
 public:
  COMPONENT_CLONE(LandingSound)
  void OnCollisionEnter(const Collision&) override {
    // The source is looked up at the contact, so it may be added before or after this component;
    // without one the landing is silent.
    if (auto* src = object().GetComponent<AudioSource>()) src->Play();
  }
};

// Counts game time in quarter seconds with a repeating routine and shows it.
class PreviewClock : public Behaviour {
 public:
  COMPONENT_CLONE(PreviewClock)
  void Awake() override { StartRoutine(Tick()); }
  // Each run waits once, counts once and starts its successor as its last step, so just one run is
  // waiting at a time. After one second of game time the count is about 4.
  Routine Tick() {
    co_await Wait{0.25};
    ++ticks;
    // The text is optional: without a UiText on the same object the count still goes on.
    if (auto* t = object().GetComponent<UiText>()) t->text = "TICKS " + FormatInt(ticks);
    StartRoutine(Tick());
  }
  // Kept in the component, since each run of Tick is a new routine and its locals would be lost.
  int32_t ticks = 0;
};

// Moves the camera with the joystick, so the preview can be looked around.
class PreviewPan : public Behaviour {
 public:
  COMPONENT_CLONE(PreviewPan)
  void LateUpdate() override {
    const Vec2 j = engine().input().joystick();
    if (j.x == 0 && j.y == 0) return;
    const Vec3 p = object().position();
    // Full deflection moves 6 units a second on that axis, whatever the frame rate: with j.x = 0.5
    // and a frame of 0.02 s the step is 0.06. The depth stays as it was.
    object().SetPosition(
        {p.x + j.x * 6 * engine().deltaTime(), p.y + j.y * 6 * engine().deltaTime(), p.z});
  }
};

}  // namespace

void BuildPreviewMenu(Engine& e) {
  MakeCamera(e, {0, 0, -10});
  Object* canvas = MakeCanvas(e);
  Object* logo = e.CreateObject("Logo", canvas);
  Anchor(*logo->AddComponent<RectTransform>(), {0.5f, 0.3f}, {}, {480, 120});
  logo->AddComponent<UiImage>(e.renderWorld().sprites().Get("logo"));
  // Anchors without offsets keep the spacing proportional: on a screen 800 high, PLAY is centred
  // at 480 and EXIT at 600.
  Object* play = MakeButton(e, canvas, "PlayButton", "PLAY", {0.5f, 0.6f}, {}, {260, 80});
  // The handlers keep this pointer after the function returns, so the engine must outlive the
  // buttons.
  Engine* engine = &e;
  play->GetComponent<UiButton>()->onClick.push_back([engine] { engine->LoadScene("Level"); });
  Object* exit = MakeButton(e, canvas, "ExitButton", "EXIT", {0.5f, 0.75f}, {}, {260, 80});
  exit->GetComponent<UiButton>()->onClick.push_back([engine] { engine->Quit(); });
}

void BuildPreviewLevel(Engine& e, const Content& content) {
  Object* cam = MakeCamera(e, {0, 3.2f, -10});
  cam->AddComponent<PreviewPan>();
  Object* world = e.CreateObject("blocksCreated");
  // Two rows of ground, then a few blocks that fall onto it.
  for (int i = -12; i <= 12; ++i) {
    // 25 columns from x -19.2 to 19.2, the grass centred at y 0 and the dirt at -1.6. These blocks
    // get a collider but no Rigidbody, so they stay put while others land on them.
    for (int row = 0; row < 2; ++row) {
      const std::string kind = row == 0 ? "grass" : "dirt";
      Object* b = e.CreateObject(kind + "(Clone)", world);
      b->tag = "block";
      b->SetPosition({i * kCell, -row * kCell, 0});
      b->AddComponent<SpriteRenderer>(SpriteOr(e, kind, row == 0 ? 0x4caf50ff : 0x8d6e63ff));
      b->AddComponent<BoxCollider>(Vec2{kCell, kCell});
    }
  }
  const auto clip = e.audio().FindClip("place");
  const char* falling[] = {"stone", "wood2", "brick", "goldBlock", "tnt"};
  for (int i = 0; i < 5; ++i) {
    Object* b = e.CreateObject(std::string(falling[i]) + "(Clone)", world);
    b->tag = "block";
    // Gives x -8, -4, 0, 4 and 8 with heights 6, 7.5, 9, 10.5 and 12, so the blocks fall in
    // separate columns and land one after another.
    b->SetPosition({(i - 2) * 2.5f * kCell, 6 + i * 1.5f, 0});
    b->AddComponent<SpriteRenderer>(SpriteOr(e, falling[i], 0x9e9e9eff));
    auto* body = b->AddComponent<Rigidbody>();
    body->SetFixedRotation(true);
    // 1.568 wide instead of 1.6, a little less than a full cell.
    b->AddComponent<BoxCollider>(Vec2{kCell * 0.98f, kCell * 0.98f});
    auto* src = b->AddComponent<AudioSource>();
    src->clip = clip;
    b->AddComponent<LandingSound>();
  }
  Object* canvas = MakeCanvas(e);
  MakeText(e, canvas, "TitleText", "BLOCKYARD ENGINE PREVIEW", {0.5f, 0}, {0, 40}, {900, 60}, 36);
  // Kinds counts the blocks alone, without items or animals; recipes adds both lists, so 3
  // crafting and 2 furnace entries read "5 RECIPES".
  MakeText(e, canvas, "KindsText",
           FormatInt(static_cast<int32_t>(content.blocks.size())) + " KINDS, " +
               FormatInt(static_cast<int32_t>(content.crafting.size() + content.furnace.size())) +
               " RECIPES",
           {0.5f, 0}, {0, 90}, {900, 40}, 24);
  Object* clock = MakeText(e, canvas, "ClockText", "TICKS 0", {1, 0}, {-140, 40}, {240, 40}, 28);
  // Must sit on the object that holds the UiText, because Tick looks for it there.
  clock->AddComponent<PreviewClock>();
  Object* joy = e.CreateObject("Joystick", canvas);
  Anchor(*joy->AddComponent<RectTransform>(), {0, 1}, {130, -130}, {180, 180});
  joy->AddComponent<UiImage>(e.renderWorld().sprites().Get("joystickBase"));
  joy->AddComponent<VirtualJoystick>();
  // A child of the base, so it starts at the base's centre and follows it if the base is moved.
  Object* knob = e.CreateObject("Knob", joy);
  Anchor(*knob->AddComponent<RectTransform>(), {0.5f, 0.5f}, {}, {80, 80});
  knob->AddComponent<UiImage>(e.renderWorld().sprites().Get("joystickKnob"));
  Engine* engine = &e;
  Object* back = MakeButton(e, canvas, "BackButton", "MENU", {1, 1}, {-120, -60}, {200, 70});
  back->GetComponent<UiButton>()->onClick.push_back([engine] { engine->LoadScene("Menu"); });
}
