#include "scenes/menu_scene.h"

#include <functional>
#include <string>

#include "core/controller.h"
#include "core/follow_camera.h"
#include "core/layout.h"
#include "core/sounds.h"
#include "frontend/desktop_keys.h"
#include "frontend/menu_button.h"
#include "frontend/skin_arrow.h"
#include "inventory/inventory.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "scenes/content.h"
#include "scenes/ui_factory.h"
#include "scenes/ui_layout.h"

namespace {

constexpr Color kPanel{0.1f, 0.11f, 0.14f, 1};

// A menu button whose press calls one MenuButton method.
Object* MenuEntry(Engine& e, Object* parent, const std::string& name, const std::string& label,
                  const UiPlace& place, void (MenuButton::*method)()) {
  Object* b = MakeButton(e, parent, name, label, Sprite{}, place);
  Bind(b, method);
  return b;
}

Object* Toggle(Engine& e, Object* panel, const std::string& name, const UiPlace& place,
               void (MenuButton::*method)()) {
  Object* t = MakeImage(e, panel, name, Art(e, "on"), {}, place);
  t->AddComponent<BoxCollider>(place.size);
  t->AddComponent<UiButton>();
  Bind(t, method);
  return t;
}

Object* Arrow(Engine& e, Object* panel, const std::string& name, const char* art,
              const UiPlace& place, void (SkinArrow::*method)()) {
  Object* a = MakeButton(e, panel, name, "", Art(e, art), place);
  Bind(a, method);
  return a;
}

// Settings: title, close, hint, then a label and a toggle for sound, autosave and hints, then the
// saved world's export and import with their status line.
Object* BuildSettings(Engine& e, Object* canvas, const UiLayout& ui) {
  using M = MenuUi;
  Object* panel = MakeImage(e, canvas, "SettingsUI", Sprite{}, kPanel, ui[M::SettingsUI]);
  MakeText(e, panel, "SettingsTitle", "SETTINGS", ui[M::SettingsTitle]);
  MenuEntry(e, panel, "ExitSettingsButton", "CLOSE", ui[M::ExitSettingsButton],
            &MenuButton::ExitSettingsButton);
  MakeText(e, panel, "SettingsHint", "TAP AN ICON TO SWITCH", ui[M::SettingsHint]);
  MakeText(e, panel, "SoundLabel", "SOUND", ui[M::SoundLabel]);
  Placed(Toggle(e, panel, "SoundToggle", ui[M::SoundToggle], &MenuButton::SoundSettings),
         layout::settings_panel::kSoundToggle);
  MakeText(e, panel, "AutoSaveLabel", "AUTOSAVE", ui[M::AutoSaveLabel]);
  Placed(Toggle(e, panel, "AutoSaveToggle", ui[M::AutoSaveToggle], &MenuButton::AutoSaveSettings),
         layout::settings_panel::kAutoSaveToggle);
  MakeText(e, panel, "HintsLabel", "HINTS", ui[M::HintsLabel]);
  Placed(Toggle(e, panel, "HintsToggle", ui[M::HintsToggle], &MenuButton::HintsSettings),
         layout::settings_panel::kHintsToggle);
  // The saved world as a file to take along, and what became of the last export or import.
  MenuEntry(e, panel, "ExportSaveButton", "EXPORT", ui[M::ExportSaveButton],
            &MenuButton::ExportSaveButton);
  MenuEntry(e, panel, "ImportSaveButton", "IMPORT", ui[M::ImportSaveButton],
            &MenuButton::ImportSaveButton);
  MakeText(e, panel, "SaveFileStatus", "THE SAVED WORLD AS A FILE", ui[M::SaveFileStatus]);
  panel->SetActive(false);
  return panel;
}

// Skins: title, close, the two arrows, the preview (its frame, then the figure's parts, tinted
// with the chosen colour).
Object* BuildSkins(Engine& e, Object* canvas, const UiLayout& ui) {
  using M = MenuUi;
  Object* panel = MakeImage(e, canvas, "SkinUI", Sprite{}, kPanel, ui[M::SkinUI]);
  MakeText(e, panel, "SkinTitle", "SKIN", ui[M::SkinTitle]);
  MenuEntry(e, panel, "ExitSkinButton", "CLOSE", ui[M::ExitSkinButton],
            &MenuButton::ExitSkinButton);
  Arrow(e, panel, "LeftArrow", "arrowLeft", ui[M::LeftArrow], &SkinArrow::LeftArrowButton);
  Arrow(e, panel, "RightArrow", "arrowRight", ui[M::RightArrow], &SkinArrow::RightArrowButton);
  Object* preview = Placed(MakeUiObject(e, panel, "SkinPreview", ui[M::SkinPreview]),
                           layout::skin_panel::kPreview);
  Object* frame =
      MakeImage(e, preview, "SkinPreviewFrame", Art(e, "slot"), {}, ui[M::SkinPreviewFrame]);
  // Behind each part, on the frame, a light edge as the figure in play has, so that the darkest
  // skin stands out on the dark panel: the part grown by `grow`, moved by `shift`.
  auto edge = [&](const char* art, const UiPlace& part, Vec2 shift, Vec2 grow) {
    Object* o = MakeImage(e, frame, std::string("SkinEdge") + art, Art(e, art),
                          {0.86f, 0.88f, 0.94f, 0.85f}, part.anchorMin, part.offset + shift,
                          part.size + grow);
    auto* rect = o->GetComponent<RectTransform>();
    rect->anchorMax = part.anchorMax;
    rect->pivot = part.pivot;
    o->GetComponent<UiImage>()->raycastTarget = false;
    o->SetLocalRotation(part.rotation.value_or(0));
  };
  edge("stickHead", ui[M::SkinHead], {}, {8, 8});
  Placed(MakeImage(e, preview, "SkinHead", Art(e, "stickHead"), {}, ui[M::SkinHead]),
         layout::skin_panel::kFirstTintedPart);
  // Each limb hangs from its joint (its pivot, the top-centre), turned as the figure stands: arms
  // from the shoulders, legs from the hips, all joined to the body.
  auto limb = [&](const char* name, const char* art, const UiPlace& place) {
    edge(art, place, {0, -2}, {6, 4});
    MakeImage(e, preview, name, Art(e, art), {}, place);
  };
  limb("SkinBody", "stickBody", ui[M::SkinBody]);
  limb("SkinArms", "stickArm", ui[M::SkinArms]);
  limb("SkinArms2", "stickArm", ui[M::SkinArms2]);
  limb("SkinLegs", "stickLeg", ui[M::SkinLegs]);
  limb("SkinLegs2", "stickLeg", ui[M::SkinLegs2]);
  panel->SetActive(false);
  return panel;
}

// A few rows of ground and some plants under the title, drawn only.
void BuildScenery(Engine& e) {
  Object* ground = e.CreateObject("MenuGround");
  // 41 columns from x -32 to 32, with rows centred at y -8.8, -10.4 and -12.
  for (int i = -20; i <= 20; ++i) {
    for (int row = 0; row < 3; ++row) {
      Object* b = e.CreateObject("MenuBlock", ground);
      b->SetPosition({i * 1.6f, -8.8f - row * 1.6f, 0});
      b->AddComponent<SpriteRenderer>(Art(e, row == 0 ? "grass" : row == 1 ? "dirt" : "stone"));
    }
  }
  const std::pair<int, const char*> plants[] = {
      {-7, "flower1"}, {-5, "tallgrass"}, {0, "flower2"}, {5, "flower3"}, {7, "tallgrass"}};
  // Plants stand at y -7.2, one 1.6 cell above the grass row; column 7 lies at x 11.2.
  for (const auto& [x, art] : plants) {
    Object* p = e.CreateObject("MenuPlant", ground);
    p->SetPosition({x * 1.6f, -7.2f, 0});
    p->AddComponent<SpriteRenderer>(Art(e, art));
  }
}

// What IMPORT checks a save against: the templates the level makes its world from, as its load
// sees them (a block's first collider, an item's loose form).
SaveTemplates SaveTemplatesOf(const Content& content) {
  SaveTemplates t;
  for (const TemplateDef& b : content.blocks)
    t.solidBlocks.push_back(b.collider && !b.collider->trigger && b.tag == "block");
  for (const TemplateDef& i : content.items) t.looseItems.push_back(i.item.has_value());
  t.inventorySlots = Inventory::kSlots;
  return t;
}

}  // namespace

void BuildMenu(Engine& e, GameState& state, const Content& content) {
  using M = MenuUi;
  const UiLayout& ui = content.layout;
  Object* cam = MakeMainCamera(e, {0, 0});
  for (int i = 0; i < 5; ++i) {
    cam->AddComponent<AudioSource>()->clip =
        e.audio().FindClip(std::string(kSoundClips[Index(Sound::Click)]));
  }
  auto* c = cam->AddComponent<Controller>(state);
  cam->AddComponent<FollowCamera>()->sky = MakeClouds(e);
  cam->AddComponent<DesktopKeys>();  // Escape closes the panels
  MakeSunAndMoon(e);
  c->stickColors = StickColors();
  c->onOff = {Art(e, "on"), Art(e, "off")};
  c->saveTemplates = SaveTemplatesOf(content);
  BuildScenery(e);

  Object* canvas = MakeCanvas(e, "Canvas");
  MakeImage(e, canvas, "Logo", Art(e, "logo"), {}, ui[M::Logo]);
  MenuEntry(e, canvas, "PlayButton", "PLAY", ui[M::PlayButton], &MenuButton::PlayButton);
  MenuEntry(e, canvas, "LoadButton", "LOAD", ui[M::LoadButton], &MenuButton::LoadButton);
  MenuEntry(e, canvas, "SettingsButton", "SETTINGS", ui[M::SettingsButton],
            &MenuButton::SettingsButton);
  MenuEntry(e, canvas, "SkinButton", "SKIN", ui[M::SkinButton], &MenuButton::SkinButton);
  MenuEntry(e, canvas, "ExitButton", "EXIT", ui[M::ExitButton], &MenuButton::ExitButton);
  c->settingsUI = BuildSettings(e, canvas, ui);
  c->skinUI = BuildSkins(e, canvas, ui);
  // Shown while the scene starts; the controller hides it after a second.
  Object* loading = MakeFullScreen(e, canvas, "LoadingUI");
  loading->AddComponent<UiImage>(Sprite{}, Color{0.05f, 0.06f, 0.1f, 1});
  loading->GetComponent<RectTransform>()->fillScreen = true;
  MakeImage(e, loading, "LoadingLogo", Art(e, "logo"), {}, ui[M::LoadingLogo]);
  c->loadingUI = loading;
}
