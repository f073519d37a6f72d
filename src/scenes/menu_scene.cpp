#include "scenes/menu_scene.h"

#include <functional>
#include <string>

#include "core/controller.h"
#include "core/follow_camera.h"
#include "core/layout.h"
#include "frontend/menu_button.h"
#include "frontend/skin_arrow.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "scenes/ui_factory.h"

namespace {

constexpr Color kPanel{0.1f, 0.11f, 0.14f, 1};

// A menu button whose press calls one MenuButton method.
Object* MenuEntry(Engine& e, Object* parent, const std::string& name, const std::string& label,
                  const Sprite& icon, Vec2 anchor, Vec2 offset, Vec2 size,
                  void (MenuButton::*method)()) {
  Object* b = MakeButton(e, parent, name, label, icon, anchor, offset, size);
  Bind(b, method);
  return b;
}

Object* Toggle(Engine& e, Object* panel, const std::string& name, float y,
               void (MenuButton::*method)()) {
  Object* t = MakeImage(e, panel, name, Art(e, "on"), {}, {0.5f, 0.5f}, {120, y}, {64, 64});
  t->AddComponent<BoxCollider>(Vec2{64, 64});
  t->AddComponent<UiButton>();
  Bind(t, method);
  return t;
}

Object* Arrow(Engine& e, Object* panel, const std::string& name, const char* art, float x,
              void (SkinArrow::*method)()) {
  Object* a = MakeButton(e, panel, name, "", Art(e, art), {0.5f, 0.5f}, {x, 10}, {84, 84});
  Bind(a, method);
  return a;
}

// Settings: title, close, hint, then a label and a toggle for sound, autosave and hints.
Object* BuildSettings(Engine& e, Object* canvas) {
  Object* panel =
      MakeImage(e, canvas, "SettingsUI", Sprite{}, kPanel, {0.5f, 0.5f}, {}, {520, 460});
  MakeText(e, panel, "SettingsTitle", "SETTINGS", 34, {0.5f, 0}, {0, 36}, {400, 44});
  MenuEntry(e, panel, "ExitSettingsButton", "CLOSE", Sprite{}, {0.5f, 1}, {0, -50}, {200, 64},
            &MenuButton::ExitSettingsButton);
  MakeText(e, panel, "SettingsHint", "TAP AN ICON TO SWITCH", 18, {0.5f, 0}, {0, 76}, {400, 30});
  MakeText(e, panel, "SoundLabel", "SOUND", 30, {0.5f, 0.5f}, {-80, -90}, {240, 44});
  Placed(Toggle(e, panel, "SoundToggle", -90, &MenuButton::SoundSettings),
         layout::settings_panel::kSoundToggle);
  MakeText(e, panel, "AutoSaveLabel", "AUTOSAVE", 30, {0.5f, 0.5f}, {-80, -10}, {240, 44});
  Placed(Toggle(e, panel, "AutoSaveToggle", -10, &MenuButton::AutoSaveSettings),
         layout::settings_panel::kAutoSaveToggle);
  MakeText(e, panel, "HintsLabel", "HINTS", 30, {0.5f, 0.5f}, {-80, 70}, {240, 44});
  Placed(Toggle(e, panel, "HintsToggle", 70, &MenuButton::HintsSettings),
         layout::settings_panel::kHintsToggle);
  panel->SetActive(false);
  return panel;
}

// Skins: title, close, the two arrows, the preview (its frame, then the figure's parts, tinted
// with the chosen colour).
Object* BuildSkins(Engine& e, Object* canvas) {
  Object* panel = MakeImage(e, canvas, "SkinUI", Sprite{}, kPanel, {0.5f, 0.5f}, {}, {520, 420});
  MakeText(e, panel, "SkinTitle", "SKIN", 34, {0.5f, 0}, {0, 36}, {400, 44});
  MenuEntry(e, panel, "ExitSkinButton", "CLOSE", Sprite{}, {0.5f, 1}, {0, -50}, {200, 64},
            &MenuButton::ExitSkinButton);
  Arrow(e, panel, "LeftArrow", "arrowLeft", -180, &SkinArrow::LeftArrowButton);
  Arrow(e, panel, "RightArrow", "arrowRight", 180, &SkinArrow::RightArrowButton);
  Object* preview = Placed(MakeUiObject(e, panel, "SkinPreview", {0.5f, 0.5f}, {0, 10}, {160, 220}),
                           layout::skin_panel::kPreview);
  Object* frame =
      MakeImage(e, preview, "SkinPreviewFrame", Art(e, "slot"), {}, {0.5f, 0.5f}, {}, {160, 220});
  // Behind each part, on the frame, a light edge as the figure in play has, so that the darkest
  // skin stands out on the dark panel.
  auto edge = [&](const char* art, Vec2 at, Vec2 size, Vec2 pivot, float turn) {
    Object* o = MakeImage(e, frame, std::string("SkinEdge") + art, Art(e, art),
                          {0.86f, 0.88f, 0.94f, 0.85f}, {0.5f, 0.5f}, at, size);
    o->GetComponent<RectTransform>()->pivot = pivot;
    o->GetComponent<UiImage>()->raycastTarget = false;
    o->SetLocalRotation(turn);
  };
  edge("stickHead", {0, -74}, {48, 48}, {0.5f, 0.5f}, 0);
  Placed(
      MakeImage(e, preview, "SkinHead", Art(e, "stickHead"), {}, {0.5f, 0.5f}, {0, -74}, {40, 40}),
      layout::skin_panel::kFirstTintedPart);
  // Each limb hangs from its joint (its top-centre), turned as the figure stands: arms from the
  // shoulders, legs from the hips, all joined to the body.
  auto limb = [&](const char* name, const char* art, Vec2 joint, Vec2 size, float turn) {
    edge(art, joint + Vec2{0, -2}, size + Vec2{6, 4}, {0.5f, 0}, turn);
    Object* o = MakeImage(e, preview, name, Art(e, art), {}, {0.5f, 0.5f}, joint, size);
    o->GetComponent<RectTransform>()->pivot = {0.5f, 0};
    o->SetLocalRotation(turn);
  };
  limb("SkinBody", "stickBody", {0, -56}, {10, 80}, 0);
  limb("SkinArms", "stickArm", {0, -44}, {7, 56}, -22);
  limb("SkinArms2", "stickArm", {0, -44}, {7, 56}, 22);
  limb("SkinLegs", "stickLeg", {0, 22}, {7, 72}, -12);
  limb("SkinLegs2", "stickLeg", {0, 22}, {7, 72}, 12);
  panel->SetActive(false);
  return panel;
}

// A few rows of ground and some plants under the title, drawn only.
void BuildScenery(Engine& e) {
  Object* ground = e.CreateObject("MenuGround");
  for (int i = -20; i <= 20; ++i) {
    for (int row = 0; row < 3; ++row) {
      Object* b = e.CreateObject("MenuBlock", ground);
      b->SetPosition({i * 1.6f, -8.8f - row * 1.6f, 0});
      b->AddComponent<SpriteRenderer>(Art(e, row == 0 ? "grass" : row == 1 ? "dirt" : "stone"));
    }
  }
  const std::pair<int, const char*> plants[] = {
      {-7, "flower1"}, {-5, "tallgrass"}, {0, "flower2"}, {5, "flower3"}, {7, "tallgrass"}};
  for (const auto& [x, art] : plants) {
    Object* p = e.CreateObject("MenuPlant", ground);
    p->SetPosition({x * 1.6f, -7.2f, 0});
    p->AddComponent<SpriteRenderer>(Art(e, art));
  }
}

}  // namespace

void BuildMenu(Engine& e, GameState& state) {
  Object* cam = MakeMainCamera(e, {0, 0});
  for (int i = 0; i < 5; ++i) cam->AddComponent<AudioSource>()->clip = e.audio().FindClip("click");
  auto* c = cam->AddComponent<Controller>(state);
  cam->AddComponent<FollowCamera>()->sky = MakeClouds(e);
  MakeSunAndMoon(e);
  c->stickColors = StickColors();
  c->onOff = {Art(e, "on"), Art(e, "off")};
  BuildScenery(e);

  Object* canvas = MakeCanvas(e, "Canvas");
  MakeImage(e, canvas, "Logo", Art(e, "logo"), {}, {0.5f, 0.22f}, {}, {600, 144});
  MenuEntry(e, canvas, "PlayButton", "PLAY", Sprite{}, {0.5f, 0.5f}, {0, -10}, {300, 84},
            &MenuButton::PlayButton);
  MenuEntry(e, canvas, "LoadButton", "LOAD", Sprite{}, {0.5f, 0.5f}, {0, 90}, {300, 84},
            &MenuButton::LoadButton);
  MenuEntry(e, canvas, "SettingsButton", "SETTINGS", Sprite{}, {0.5f, 0.5f}, {-170, 180}, {240, 68},
            &MenuButton::SettingsButton);
  MenuEntry(e, canvas, "SkinButton", "SKIN", Sprite{}, {0.5f, 0.5f}, {170, 180}, {240, 68},
            &MenuButton::SkinButton);
  MenuEntry(e, canvas, "ExitButton", "EXIT", Sprite{}, {1, 0}, {-100, 50}, {160, 64},
            &MenuButton::ExitButton);
  c->settingsUI = BuildSettings(e, canvas);
  c->skinUI = BuildSkins(e, canvas);
  // Shown while the scene starts; the controller hides it after a second.
  Object* loading = MakeFullScreen(e, canvas, "LoadingUI");
  loading->AddComponent<UiImage>(Sprite{}, Color{0.05f, 0.06f, 0.1f, 1});
  MakeImage(e, loading, "LoadingLogo", Art(e, "logo"), {}, {0.5f, 0.5f}, {0, -40}, {500, 120});
  c->loadingUI = loading;
}
