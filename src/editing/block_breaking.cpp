// DestroyBlock: what each kind yields when broken. Yields are copies of item templates thrown out
// at the broken object's position; a pushed drop jumps up with a random sideways force, an
// unpushed one just falls.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/controller.h"
#include "editing/touch_control.h"
#include "inventory/chest.h"
#include "inventory/item_drop.h"
#include "platform/audio_source.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/rigidbody.h"
#include "world/grow_item.h"

namespace {

constexpr Vec2 kPlantProbe{0.2f, 0.2f};  // the box that finds a plant on a broken ground block
constexpr float kConnectorProbeHeight = 0.3f;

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
  std::string_view name;
  Yield yield;
  int32_t item;
};

constexpr Row kYields[] = {
    {"wood(Clone)", Yield::Pushed, 2},
    {"wood2(Clone)", Yield::Pushed, 3},
    {"leaves(Clone)", Yield::Leaves, 36},
    {"stone(Clone)", Yield::Pushed, 6},
    {"stoneBlock(Clone)", Yield::Pushed, 7},
    {"bookshelf(Clone)", Yield::Pushed, 8},
    {"chest(Clone)", Yield::Chest, 9},
    {"craftingTable(Clone)", Yield::Pushed, 10},
    {"brick(Clone)", Yield::Pushed, 11},
    {"coal(Clone)", Yield::Pushed, 12},
    {"coalBlock(Clone)", Yield::Pushed, 13},
    {"diamond(Clone)", Yield::Pushed, 14},
    {"diamondBlock(Clone)", Yield::Pushed, 15},
    {"flower1(Clone)", Yield::Pushed, 16},
    {"flower2(Clone)", Yield::Pushed, 17},
    {"flower3(Clone)", Yield::Pushed, 18},
    {"furnace(Clone)", Yield::Pushed, 19},
    {"glassBlue(Clone)", Yield::Pushed, 20},
    {"gold(Clone)", Yield::Pushed, 21},
    {"goldBlock(Clone)", Yield::Pushed, 22},
    {"ice(Clone)", Yield::Pushed, 23},
    {"iron(Clone)", Yield::Pushed, 24},
    {"ironBlock(Clone)", Yield::Pushed, 25},
    {"ironBar(Clone)", Yield::Pushed, 26},
    {"ladder(Clone)", Yield::Pushed, 27},
    {"mushroom(Clone)", Yield::Pushed, 28},
    {"mushroom1Block(Clone)", Yield::Mushroom1Block, 29},
    {"mushroom2Block(Clone)", Yield::Pushed, 30},
    {"pumpkin(Clone)", Yield::Pushed, 31},
    {"sand(Clone)", Yield::Pushed, 32},
    {"sandBlock(Clone)", Yield::Pushed, 33},
    {"tallgrass(Clone)", Yield::Pushed, 34},
    {"tnt(Clone)", Yield::Pushed, 35},
    {"treeBranch(Clone)", Yield::Pushed, 36},
    {"wheat(Clone)", Yield::Crop, 37},
    {"door(Clone)", Yield::Pushed, 38},
    {"lava(Clone)", Yield::Pushed, 39},
    {"water(Clone)", Yield::Pushed, 40},
    {"woodFence(Clone)", Yield::WoodFence, 41},
    {"stoneFence(Clone)", Yield::StoneFence, 43},
    {"glassWhite(Clone)", Yield::Pushed, 46},
    {"glassYellow(Clone)", Yield::Pushed, 47},
    {"cake(Clone)", Yield::Pushed, 49},
    {"carrot(Clone)", Yield::Crop, 50},
    {"chicken(Clone)", Yield::Chicken, 51},
    {"melon(Clone)", Yield::Crop, 56},
    {"bed(Clone)", Yield::Pushed, 59},
    {"piston(Clone)", Yield::Pushed, 60},
    {"grass(Clone)", Yield::Ground, 1},
    {"dirt(Clone)", Yield::Ground, 1},
};

std::optional<Row> FindRow(std::string_view name) {
  for (const Row& r : kYields) {
    if (r.name == name) return r;
  }
  return std::nullopt;
}

// A plant that breaking the ground below it harvests: crops give their crop yield, the others one
// pushed drop. Plants not listed (mushroom saplings, tall grass) stay where they are.
struct Plant {
  std::string_view name;
  int32_t item;
  bool crop;
};
constexpr std::array<Plant, 7> kPlants = {{
    {"wheat(Clone)", 37, true},
    {"carrot(Clone)", 50, true},
    {"melon(Clone)", 56, true},
    {"treeBranch(Clone)", 36, false},
    {"flower1(Clone)", 16, false},
    {"flower2(Clone)", 17, false},
    {"flower3(Clone)", 18, false},
}};

// The bonus finds of a broken ground block, each drawn on its own, in this order: item, and the
// chance 1 in `odds`.
struct Find {
  int32_t item;
  int32_t odds;
};
constexpr std::array<Find, 5> kGroundFinds = {{{32, 20}, {45, 20}, {24, 10}, {21, 18}, {14, 26}}};

// Whether a draw of Range(0, odds) came up: the chance of 1 in `odds`.
bool Chance(Random& random, int32_t odds) {
  return random.Range(0, odds) == 1;
}

}  // namespace

Object* TouchControl::Drop(int32_t index, Vec3 at, bool pushed) {
  Controller* c = controller();
  return c ? DropItemAt(engine(), *c, index, at, pushed) : nullptr;
}

void TouchControl::CropYield(int32_t index, Object& crop) {
  const int32_t ripeCount = engine().random().Range(2, 4);
  const Vec3 at = crop.position();
  Drop(index, at, true);
  const auto* growth = crop.GetComponent<GrowItem>();
  if (!growth || !growth->grow) return;
  for (int32_t made = 1; made < ripeCount; ++made) Drop(index, at, true);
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
      if (plant->name != p.name) continue;
      if (p.crop) {
        CropYield(p.item, *plant);
      } else {
        Drop(p.item, plant->position(), true);
      }
      engine().Destroy(plant);
      break;
    }
  }
  for (const Find& f : kGroundFinds) {
    if (Chance(engine().random(), f.odds)) Drop(f.item, at, false);
  }
  Drop(1, at, true);
}

void TouchControl::RemoveConnectors(Object& post, const char* connectorName, float boxWidth) {
  const Vec3 at = post.position();
  const std::vector<Collider*> hits =
      engine().physics().OverlapBox({at.x, at.y}, {boxWidth, kConnectorProbeHeight});
  std::vector<ObjRef> found;
  found.reserve(hits.size());
  for (const Collider* col : hits) found.emplace_back(col->gameObject());
  for (const ObjRef& ref : found) {
    Object* o = ref.get();
    if (o && !o->destroyPending() && o->name == connectorName) engine().Destroy(o);
  }
}

void TouchControl::DestroyBlock(Vec2, Object* item) {
  Controller* c = controller();
  // An object already broken this frame waits for its destruction and still answers queries.
  if (!c || !item || item->destroyPending()) return;
  const std::optional<Row> row = FindRow(item->name);
  if (!row) return;
  Random& random = engine().random();
  const Vec3 at = item->position();
  switch (row->yield) {
    case Yield::Pushed:
      Drop(row->item, at, true);
      break;
    case Yield::Leaves:
      if (Chance(random, 3)) Drop(row->item, at, false);
      break;
    case Yield::Chest:
      Drop(row->item, at, true);
      if (auto* chest = item->GetComponent<Chest>()) chest->DropItems();
      break;
    case Yield::Mushroom1Block:
      if (Chance(random, 5)) Drop(28, at, false);
      Drop(row->item, at, true);
      break;
    case Yield::Crop:
      CropYield(row->item, *item);
      break;
    case Yield::WoodFence:
      RemoveConnectors(*item, "woodFence2(Clone)", 0.8f);
      Drop(row->item, at, true);
      break;
    case Yield::StoneFence:
      RemoveConnectors(*item, "stoneFence2(Clone)", 1.4f);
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
  if (Controller::globalSound) {
    if (auto* src = c->object().GetComponentAt<AudioSource>(1)) src->Play();
  }
}
