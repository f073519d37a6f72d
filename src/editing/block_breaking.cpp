// DestroyBlock: what each kind yields when broken. Yields are copies of item templates thrown out
// at the broken object's position; a pushed drop jumps up with a random sideways force, an
// unpushed one just falls.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/controller.h"
#include "core/finds.h"
#include "core/first_game_hints.h"
#include "core/kinds.h"
#include "editing/touch_control.h"
#include "inventory/chest.h"
#include "inventory/item_drop.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/random.h"
#include "platform/objects/require.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "world/fence_connectors.h"
#include "world/grow_item.h"

namespace {

constexpr Vec2 kPlantProbe{0.2f, 0.2f};  // the box that finds a plant on a broken ground block

enum class Yield {
  Pushed,          // one pushed drop of the item
  Leaves,          // sometimes a sapling
  Chest,           // the chest and everything stored in it
  Mushroom1Block,  // sometimes a mushroom, always the block
  Crop,            // one, or two or three when ripe
  WoodFence,       // the post, after its connectors
  StoneFence,
  Chicken,  // one or two raw chickens
  Ground,   // grass and dirt: plants on top, bonus finds, then dirt
};

struct Row {
  std::optional<Kind> block;  // none: the chicken
  Yield yield;
  Kind item;
};

constexpr Row kYields[] = {
    {Kind::Wood, Yield::Pushed, Kind::Wood},
    {Kind::Wood2, Yield::Pushed, Kind::Wood2},
    {Kind::Leaves, Yield::Leaves, Kind::TreeBranch},
    {Kind::Stone, Yield::Pushed, Kind::Stone},
    {Kind::StoneBlock, Yield::Pushed, Kind::StoneBlock},
    {Kind::Bookshelf, Yield::Pushed, Kind::Bookshelf},
    {Kind::Chest, Yield::Chest, Kind::Chest},
    {Kind::CraftingTable, Yield::Pushed, Kind::CraftingTable},
    {Kind::Brick, Yield::Pushed, Kind::Brick},
    {Kind::Coal, Yield::Pushed, Kind::Coal},
    {Kind::CoalBlock, Yield::Pushed, Kind::CoalBlock},
    {Kind::Diamond, Yield::Pushed, Kind::Diamond},
    {Kind::DiamondBlock, Yield::Pushed, Kind::DiamondBlock},
    {Kind::Flower1, Yield::Pushed, Kind::Flower1},
    {Kind::Flower2, Yield::Pushed, Kind::Flower2},
    {Kind::Flower3, Yield::Pushed, Kind::Flower3},
    {Kind::Furnace, Yield::Pushed, Kind::Furnace},
    {Kind::GlassBlue, Yield::Pushed, Kind::GlassBlue},
    {Kind::Gold, Yield::Pushed, Kind::Gold},
    {Kind::GoldBlock, Yield::Pushed, Kind::GoldBlock},
    {Kind::Ice, Yield::Pushed, Kind::Ice},
    {Kind::Iron, Yield::Pushed, Kind::Iron},
    {Kind::IronBlock, Yield::Pushed, Kind::IronBlock},
    {Kind::IronBar, Yield::Pushed, Kind::IronBar},
    {Kind::Ladder, Yield::Pushed, Kind::Ladder},
    {Kind::Mushroom, Yield::Pushed, Kind::Mushroom},
    {Kind::Mushroom1Block, Yield::Mushroom1Block, Kind::Mushroom1Block},
    {Kind::Mushroom2Block, Yield::Pushed, Kind::Mushroom2Block},
    {Kind::Pumpkin, Yield::Pushed, Kind::Pumpkin},
    {Kind::Sand, Yield::Pushed, Kind::Sand},
    {Kind::SandBlock, Yield::Pushed, Kind::SandBlock},
    {Kind::Tallgrass, Yield::Pushed, Kind::Tallgrass},
    {Kind::Tnt, Yield::Pushed, Kind::Tnt},
    {Kind::TreeBranch, Yield::Pushed, Kind::TreeBranch},
    {Kind::Wheat, Yield::Crop, Kind::Wheat},
    {Kind::Door, Yield::Pushed, Kind::Door},
    {Kind::Lava, Yield::Pushed, Kind::Lava},
    {Kind::Water, Yield::Pushed, Kind::Water},
    {Kind::WoodFence, Yield::WoodFence, Kind::WoodFence},
    {Kind::StoneFence, Yield::StoneFence, Kind::StoneFence},
    {Kind::GlassWhite, Yield::Pushed, Kind::GlassWhite},
    {Kind::GlassYellow, Yield::Pushed, Kind::GlassYellow},
    {Kind::Cake, Yield::Pushed, Kind::Cake},
    {Kind::Carrot, Yield::Crop, Kind::Carrot},
    {std::nullopt, Yield::Chicken, Kind::ChickenRaw},
    {Kind::Melon, Yield::Crop, Kind::Melon},
    {Kind::Bed, Yield::Pushed, Kind::Bed},
    {Kind::Piston, Yield::Pushed, Kind::Piston},
    {Kind::Grass, Yield::Ground, Kind::Dirt},
    {Kind::Dirt, Yield::Ground, Kind::Dirt},
};

std::optional<Row> FindRow(std::string_view name) {
  const std::optional<Kind> kind = KindOfCloneName(name);
  if (!kind && name != kinds::kChickenClone) return std::nullopt;
  for (const Row& r : kYields) {
    if (r.block == kind) return r;
  }
  return std::nullopt;
}

// A plant that breaking the ground below it harvests: crops give their crop yield, the others one
// pushed drop. Plants not listed (mushroom saplings, tall grass) stay where they are.
struct Plant {
  Kind kind;  // the plant's block, and the item it yields
  bool crop;
};
constexpr std::array<Plant, 7> kPlants = {{
    {Kind::Wheat, true},
    {Kind::Carrot, true},
    {Kind::Melon, true},
    {Kind::TreeBranch, false},
    {Kind::Flower1, false},
    {Kind::Flower2, false},
    {Kind::Flower3, false},
}};

// Whether a draw of Range(0, odds) came up: the chance of 1 in `odds`.
bool Chance(Random& random, int32_t odds) {
  return random.Range(0, odds) == 1;
}

}  // namespace

Object* TouchControl::Drop(Kind item, Vec3 at, bool pushed) {
  Controller* c = controller();
  return c ? DropItemAt(engine(), *c, Code(item), at, pushed) : nullptr;
}

void TouchControl::CropYield(Kind crop, Object& plant) {
  const int32_t ripeCount = engine().random().Range(2, 4);
  const Vec3 at = plant.position();
  Drop(crop, at, true);
  const auto* growth = plant.GetComponent<GrowItem>();
  if (!growth || !growth->grow) return;
  for (int32_t made = 1; made < ripeCount; ++made) Drop(crop, at, true);
}

void TouchControl::GroundYield(Object& ground) {
  const Vec3 at = ground.position();
  const std::vector<Collider*> onTop =
      engine().physics().OverlapBox({at.x, at.y + kCell}, kPlantProbe);
  // Drops create objects: hold the finds as weak handles while yielding.
  std::vector<ObjRef> found;
  found.reserve(onTop.size());
  for (const Collider* col : onTop) found.emplace_back(col->gameObject());
  for (const ObjRef& ref : found) {
    Object* plant = ref.get();
    // A plant already harvested this frame still answers queries until the frame ends.
    if (!plant || plant->destroyPending()) continue;
    for (const Plant& p : kPlants) {
      if (!IsCopyOf(plant->name, p.kind)) continue;
      if (p.crop) {
        CropYield(p.kind, *plant);
      } else {
        Drop(p.kind, plant->position(), true);
      }
      engine().Destroy(plant);
      break;
    }
  }
  for (const Find& f : kGroundFinds) {
    if (Chance(engine().random(), f.odds)) Drop(f.item, at, false);
  }
  Drop(Kind::Dirt, at, true);
}

void TouchControl::DestroyBlock(Vec2, Object* item) {
  Controller* c = controller();
  if (!REQUIRE(c)) return;
  // An object already broken this frame waits for its destruction and still answers queries.
  if (!item || item->destroyPending()) return;
  const std::optional<Row> row = FindRow(item->name);
  if (!row) return;
  Random& random = engine().random();
  const Vec3 at = item->position();
  switch (row->yield) {
    case Yield::Pushed:
      Drop(row->item, at, true);
      break;
    case Yield::Leaves:
      if (Chance(random, kLeavesFind.odds)) Drop(kLeavesFind.item, at, false);
      break;
    case Yield::Chest:
      Drop(row->item, at, true);
      if (auto* chest = item->GetComponent<Chest>()) chest->DropItems();
      break;
    case Yield::Mushroom1Block:
      if (Chance(random, kMushroomCapFind.odds)) Drop(kMushroomCapFind.item, at, false);
      Drop(row->item, at, true);
      break;
    case Yield::Crop:
      CropYield(row->item, *item);
      break;
    case Yield::WoodFence:
      RemoveConnectors(engine(), *item, Kind::WoodFence);
      Drop(row->item, at, true);
      break;
    case Yield::StoneFence:
      RemoveConnectors(engine(), *item, Kind::StoneFence);
      Drop(row->item, at, true);
      break;
    case Yield::Chicken: {
      const bool second = random.Range(0, 2) == 1;
      Drop(row->item, at, false);
      if (second) Drop(row->item, at, false);
      break;
    }
    case Yield::Ground:
      GroundYield(*item);
      break;
  }
  engine().Destroy(item);
  if (c->state().globalSound) {
    if (AudioSource* src = c->source(Source::Break)) src->Play();
  }
  FirstGameHints::Done(engine(), HintStep::Break);
}
