#include "scenes/level_scene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/follow_camera.h"
#include "core/layout.h"
#include "editing/block_cursor.h"
#include "editing/touch_control.h"
#include "inventory/inventory.h"
#include "inventory/inventory_mover.h"
#include "inventory/mover_inventory.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/render_world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/number_text.h"
#include "platform/store/settings_store.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui_text.h"
#include "player/player.h"
#include "scenes/content.h"
#include "scenes/level_ui.h"
#include "scenes/template_builder.h"
#include "scenes/ui_factory.h"
#include "scenes/world_generator.h"
#include "world/delete_area.h"

namespace {

constexpr int kFigureOrder = 10;  // the figure is drawn over blocks at the same depth

Object* Sprited(Engine& e, Object* parent, const std::string& name, const std::string& art, Vec3 at,
                float rotation = 0, int order = kFigureOrder) {
  Object* o = e.CreateObject(name, parent);
  o->SetLocalPosition(at);
  o->SetLocalRotation(rotation);
  auto* r = o->AddComponent<SpriteRenderer>(Art(e, art));
  r->sortingOrder = order;
  return o;
}

// The recipe tooltip, drawn over the panels up and right of the pointer it follows: a background
// one unit square at scale 1 (its left edge at the origin; the recipe scales its width to the
// ingredients) and a row per ingredient of the longest recipe, each a picture with its amount.
// The recipe tooltip: a background and one row per ingredient of the longest recipe, each a
// picture with its text beside it; PlaceRecipeTooltip (core/recipe_tooltip.h) sizes and places
// them each time it shows.
Object* BuildRecipeTooltip(Engine& e, const Content& content) {
  namespace tip = layout::recipe_tooltip;
  size_t rows = 1;
  for (const auto* list : {&content.crafting, &content.furnace})
    for (const RecipeDef& r : *list) rows = std::max(rows, r.requires_.size());
  Object* tooltip = e.CreateObject("TutorialCraft");
  tooltip->SetLocalScale({2.2f, 2.2f, 1});
  // Stretched to the rows, in about the shape of a tooltip, so the edge stays about 2 pixels.
  constexpr uint32_t kEdge = 0x8a8f9cff, kFill = 0x262a33f4;
  constexpr int kWidth = 256, kHeight = 72;
  constexpr size_t kW = kWidth, kH = kHeight, kEdgePixels = 2;
  std::vector<uint32_t> pixels(kW * kH, kFill);
  for (size_t y = 0; y < kH; ++y) {
    for (size_t x = 0; x < kW; ++x) {
      if (x < kEdgePixels || y < kEdgePixels || x >= kW - kEdgePixels || y >= kH - kEdgePixels)
        pixels[y * kW + x] = kEdge;
    }
  }
  Object* back = Placed(e.CreateObject("TutorialCraftBack", tooltip), tip::kBackground);
  auto* backArt = back->AddComponent<SpriteRenderer>(
      Sprite::FromPixels("tooltipBack", kWidth, kHeight, std::move(pixels), kWidth, {0, 0}));
  backArt->sortingOrder = 50;
  backArt->overUi = true;
  for (size_t k = 0; k < rows; ++k) {
    const std::string n = FormatInt(static_cast<int32_t>(k));
    Object* row = Placed(e.CreateObject("TutorialCraftRow" + n, tooltip), tip::kFirstRow + k);
    auto* art = row->AddComponent<SpriteRenderer>(Sprite{});
    art->sortingOrder = 51;
    art->overUi = true;
    Object* label = Placed(e.CreateObject("TutorialCraftLabel" + n, row), tip::kRowText);
    auto* text = label->AddComponent<UiText>("", 18);
    text->alignment = TextAlign::Left;
    text->outline = true;
    text->overUi = true;
  }
  tooltip->SetActive(false);
  return tooltip;
}

Object* BuildCamera(Engine& e, Vec2 at) {
  Object* cam = MakeMainCamera(e, at);
  for (std::string_view clip : kSourceClips) {
    cam->AddComponent<AudioSource>()->clip = e.audio().FindClip(std::string(clip));
  }
  return cam;
}

// The stick figure, its parts as layout::figure names them; "Stick" is the feet collider on layer
// 2 that the kill zone recognises and that no query or blast finds.
Object* BuildPlayer(Engine& e, Vec2 at, const Content& content) {
  Object* man = e.CreateObject("MAN1");
  man->layer = kinds::kFigureLayer;
  man->SetPosition({at.x, at.y, 0});
  auto* body = man->AddComponent<Rigidbody>();
  body->SetFixedRotation(true);
  // Heavy enough that a knock-back (a force of 9500 for one step) throws the figure up about a
  // cell instead of out of the world.
  body->SetMass(14);
  // The body, down to the middle of the round foot: frictionless, so a wall the figure is pressed
  // into holds it neither up nor down; the foot below it is what stands on the ground and on edges.
  man->AddComponent<BoxCollider>(Vec2{0.7f, 2.7f}, Vec2{0, 0.2f})->SetFriction(0);
  // The sensor reaches just past the feet and the sides: the blocks stood on and stations beside.
  man->AddComponent<BoxCollider>(Vec2{0.76f, 3.3f}, Vec2{0, -0.05f})->SetTrigger(true);
  // The figure glides to a stop, so a knock-back carries it away instead of ending at once.
  man->AddComponent<Player>()->minusJump = true;
  man->AddComponent<Inventory>();
  ApplyAnimations(*man->AddComponent<Animator>(), content, "stickFigure");
  for (std::string_view clip : kFigureSourceClips) {
    man->AddComponent<AudioSource>()->clip = e.audio().FindClip(std::string(clip));
  }
  man->GetComponentAt<AudioSource>(Index(FigureSource::Footsteps))->loop = true;

  namespace part = layout::figure;
  Object* hips = Placed(Sprited(e, man, "Hips", "stickBody", {0, -0.1f, 0}), part::kHips);
  Object* chest = Placed(Sprited(e, hips, "Chest", "stickBody", {0, 0.5f, 0}), part::kChest);
  Object* head = Placed(Sprited(e, chest, "Head", "stickHead", {0, 0.86f, 0}, 0, kFigureOrder + 1),
                        part::kHead);
  Object* armL = Placed(Sprited(e, chest, "ArmL", "stickArm", {0, 0.45f, 0}, -24), part::kArmL);
  Object* foreL = Sprited(e, armL, "ForearmL", "stickArm", {0, -0.62f, 0}, 14);
  Object* armR = Placed(Sprited(e, chest, "ArmR", "stickArm", {0, 0.45f, 0}, 24), part::kArmR);
  Object* foreR = Sprited(e, armR, "ForearmR", "stickArm", {0, -0.62f, 0}, -14);
  Object* legL = Placed(Sprited(e, man, "LegL", "stickLeg", {0, -0.1f, 0}, -12), part::kLegL);
  Object* shinL = Sprited(e, legL, "ShinL", "stickLeg", {0, -0.69f, 0}, 8);
  Object* legR = Placed(Sprited(e, man, "LegR", "stickLeg", {0, -0.1f, 0}, 12), part::kLegR);
  Object* shinR = Sprited(e, legR, "ShinR", "stickLeg", {0, -0.69f, 0}, -8);
  // A dot at each elbow and knee keeps the two segments joined however far the limb bends; it
  // takes the skin colour with them.
  for (Object* lower : {foreL, foreR, shinL, shinR}) {
    Object* joint = e.CreateObject(std::string(part::kJointName), lower);
    auto* dot =
        joint->AddComponent<SpriteRenderer>(Sprite::Solid("stickJoint", 2, 2, 0xffffffff, 16));
    dot->sortingOrder = kFigureOrder;
  }
  // An edge behind every part, in the colour that stands out from the skin (Controller::EdgeFor),
  // so that each skin reads against the day sky, the night sky and the dark panels. Added last,
  // after the parts the game addresses by place.
  for (Object* p : {hips, chest, head, armL, foreL, armR, foreR, legL, shinL, legR, shinR}) {
    const auto* art = p->GetComponent<SpriteRenderer>();
    Object* edge = e.CreateObject(std::string(part::kEdgeName), p);
    const bool round = p == head;
    edge->SetLocalScale(round ? Vec3{1.2f, 1.2f, 1} : Vec3{2.0f, 1.06f, 1});
    auto* light =
        edge->AddComponent<SpriteRenderer>(art->sprite(), Color{0.86f, 0.88f, 0.94f, 0.85f});
    light->sortingOrder = art->sortingOrder - 1;
    light->unlit = true;  // the night darkens the figure, not the edge that shows it
  }

  Object* holder = Placed(e.CreateObject("HealthBar", man), part::kHealthBar);
  holder->SetLocalPosition({0, 2.0f, 0});
  Object* back = Sprited(e, holder, "HealthBarBack", "healthBar", {-0.67f, 0, 0});
  back->GetComponent<SpriteRenderer>()->color = {0.15f, 0.1f, 0.1f, 0.8f};
  Object* bar =
      Placed(Sprited(e, holder, "HealthBarFill", "healthBar", {-0.67f, 0, 0}, 0, kFigureOrder + 1),
             part::kHealthBarFill);
  bar->GetComponent<SpriteRenderer>()->color = {0.35f, 0.9f, 0.3f, 1};
  Object* gain = Placed(e.CreateObject("HealthGain", holder), part::kHealthGain);
  gain->SetLocalPosition({1.15f, 0, 0});
  auto* gainText = gain->AddComponent<UiText>("", 20, Color{0.55f, 1, 0.45f, 1});
  gainText->outline = true;
  gain->SetActive(false);

  Object* stick = Placed(e.CreateObject("Stick", man), part::kStick);
  stick->layer = kinds::kFeetLayer;
  stick->SetLocalPosition({0, -1.35f, 0});
  // A round foot, as wide as the body: it slides over the seams between ground blocks and off the
  // corner of a ledge, where the flat bottom of a box would rest on a sliver of it. The body box
  // holds walls off it, so its friction acts on the ground only.
  stick->AddComponent<CircleCollider>(0.35f, Vec2{0, 0.2f});
  return man;
}

// The templates under one container; a template with animations of its own name in the content
// gets its animator (the chicken's walk and stand, the TNT's fuse).
Object* BuildContainer(Engine& e, const std::string& name, const std::vector<TemplateDef>& defs,
                       const Content& content) {
  Object* container = e.CreateObject(name);
  for (const TemplateDef& def : defs) {
    Object* templ = BuildTemplate(e, def, container);
    if (content.animations.count(def.name) != 0)
      ApplyAnimations(*templ->AddComponent<Animator>(), content, def.name);
  }
  return container;
}

std::vector<Sprite> Looks(Engine& e, const char* a, const char* b) {
  return {Art(e, a), Art(e, b)};
}

// The generated world under the world container, shown; the chickens with it.
void PlaceWorld(Engine& e, Controller& c, const GeneratedWorld& world) {
  Object* templates = c.blocksOri.get();
  for (const WorldBlock& b : world.blocks) {
    Object* templ = templates->child(Index(b.kind));
    if (!templ) continue;
    c.CopyForRecord(*templ, b.kind, b.x, b.y, b.passable || b.ripe ? 1 : 0, b.scaleX)
        ->SetActive(true);
  }
  Object* chicken = c.animalsFolder ? c.animalsFolder->child(kinds::kChickenTemplate) : nullptr;
  for (Vec2 p : world.chickens) {
    if (chicken) e.Instantiate(*chicken, Vec3{p.x, p.y, 0}, c.blocksCreated.get())->SetActive(true);
  }
}

}  // namespace

void BuildLevel(Engine& e, GameState& state, const Content& content, const LevelSetup& setup) {
  // A game about to be loaded brings its own world; a new one is generated.
  SettingsStore* store = e.store();
  const bool loading =
      store && store->GetInt("globalLoaded", 0) == 1 && !store->GetString("saveData", "").empty();
  const uint64_t seed =
      setup.worldSeed.value_or(static_cast<uint64_t>(e.random().Range(1, 0x7fffffff)));
  const GeneratedWorld world = GenerateWorld(seed);

  Object* cam = BuildCamera(e, world.playerStart);
  auto* c = cam->AddComponent<Controller>(state);
  c->stickColors = StickColors();
  c->blocksOri = BuildContainer(e, "blocksOri", content.blocks, content);
  c->itemsOri = BuildContainer(e, "itemsOri", content.items, content);
  // Loose items lie in heaps without touching each other, and leave the simulation while at rest.
  for (Object* item : c->itemsOri->children()) {
    item->layer = kinds::kItemLayer;
    if (auto* body = item->GetComponent<Rigidbody>()) body->SetParkedWhileAsleep(true);
  }
  e.physics().IgnoreLayerCollision(kinds::kItemLayer, kinds::kItemLayer);
  c->animalsFolder = BuildContainer(e, "animalsFolder", content.animals, content);
  for (Object* creature : c->animalsFolder->children()) {
    creature->layer = kinds::kCreatureLayer;
    // Frictionless, so the floor takes nothing off its walk in a physics step; it stops itself.
    for (Collider* collider : creature->GetComponents<Collider>()) collider->SetFriction(0);
  }
  for (int passing : {kinds::kItemLayer, kinds::kFigureLayer, kinds::kFeetLayer})
    e.physics().IgnoreLayerCollision(passing, kinds::kCreatureLayer);
  c->blocksCreated = e.CreateObject("blocksCreated");
  c->wheatSprite = Looks(e, "wheat0", "wheat1");
  c->carrotSprite = Looks(e, "carrot0", "carrot1");
  c->melonSprite = Looks(e, "melon0", "melon1");
  c->doorSprite = Looks(e, "door0", "door1");
  c->onOff = Looks(e, "on", "off");
  c->transparentSprite = Sprite::Solid("transparent", 1, 1, 0x00000000);
  for (std::string_view clip : kSoundClips)
    c->sounds.push_back(e.audio().FindClip(std::string(clip)));

  if (!loading) PlaceWorld(e, *c, world);
  c->player = BuildPlayer(e, world.playerStart, content);
  auto* follow = cam->AddComponent<FollowCamera>();
  follow->player = c->player;
  follow->sky = MakeClouds(e);
  MakeSunAndMoon(e);

  // The kill zone: everything that falls below the world lands in it.
  Object* kill = e.CreateObject("DeleteArea");
  kill->SetPosition({0, world.killZoneY - 1, 0});
  kill->AddComponent<BoxCollider>(Vec2{480, 2});
  kill->AddComponent<DeleteArea>();

  // World-space helpers: the block cursor, the drag icon, the recipe tooltip, the explosion.
  // The cursor object stays active; its sprite shows only while a press near the figure lasts.
  Object* cursor = e.CreateObject("BlockCursor");
  auto* cursorArt = cursor->AddComponent<SpriteRenderer>(Art(e, "blockCursor"));
  cursorArt->sortingOrder = 20;
  cursorArt->SetEnabled(false);
  cursor->AddComponent<BlockCursor>();
  c->blockCursor = cursor;
  Object* mover = e.CreateObject("MoverInventory");
  mover->SetLocalScale({0.6f, 0.6f, 1});
  auto* moverArt = mover->AddComponent<SpriteRenderer>(Sprite{});
  moverArt->sortingOrder = 40;
  moverArt->SetDynamic(true);
  moverArt->overUi = true;  // dragged over the panels
  mover->AddComponent<MoverInventory>();
  mover->SetActive(false);
  c->moverInventory = mover;
  // The drag record, and the dispatcher of presses and releases.
  Object* record = e.CreateObject("InventoryMover");
  record->AddComponent<InventoryMover>();
  c->player->GetComponent<Inventory>()->globalMover = record;
  e.CreateObject("TouchControl")->AddComponent<TouchControl>();
  c->tutorialCraft = BuildRecipeTooltip(e, content);
  // The explosion: three frames of a fireball that grows and fades (its animator plays them).
  Object* blast = e.CreateObject("explosion");
  for (const auto& [name, frame] :
       {std::pair{"ExplosionArt", "explosion0"}, std::pair{"ExplosionArt1", "explosion1"},
        std::pair{"ExplosionArt2", "explosion2"}}) {
    auto* art = Sprited(e, blast, name, frame, {0, 0, 0}, 0, 30)->GetComponent<SpriteRenderer>();
    art->unlit = true;  // a fire lights itself
  }
  ApplyAnimations(*blast->AddComponent<Animator>(), content, "explosion");
  blast->SetActive(false);
  c->explosion = blast;

  BuildLevelUi(e, *c, content);
}
