// CreateBlock: one item of the selected slot becomes a block in the cell under the press, by the
// rule of its kind.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/controller.h"
#include "core/first_game_hints.h"
#include "core/kinds.h"
#include "editing/touch_control.h"
#include "inventory/inventory.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kFenceOccupancyRadius = 0.2f;
constexpr float kFenceNeighbourMargin = 0.3f;
constexpr float kFenceConnectorOffset = 0.8f;

// Kinds that have no block to place (items only); coal, tall grass and the fence connectors are
// never placed by hand.
bool NeverPlaced(Kind k) {
  return !HasBlock(k) || k == Kind::Coal || k == Kind::Tallgrass || IsFenceConnector(k);
}

bool IsPlant(Kind k) {
  switch (k) {
    case Kind::Flower1:
    case Kind::Flower2:
    case Kind::Flower3:
    case Kind::TreeBranch:
    case Kind::Mushroom:
    case Kind::Wheat:
    case Kind::Carrot:
    case Kind::Melon:
      return true;
    default:
      return false;
  }
}

// Whether a world object (a block, a plant, a chicken) already stands in the cell: one of its
// colliders holds the cell's centre. Colliders do not fill their cells, so a press in the top of a
// flower's cell, beside a fence post or on the seam between two blocks finds no collider at the
// pressed point although the cell is taken. The player's body is not a world object.
bool CellTaken(const Physics& physics, const Object* world, Vec2 centre) {
  for (const Collider* c : physics.PointQuery(centre)) {
    if (c->gameObject()->parent() == world) return true;
  }
  return false;
}

// Whether the object's first collider is a trigger.
bool IsTrigger(const Object* o) {
  const auto* c = o ? o->GetComponent<Collider>() : nullptr;
  return c && c->isTrigger();
}

}  // namespace

void TouchControl::CreateBlock(Vec2 point) {
  Controller* c = controller();
  Object* player = c ? c->player.get() : nullptr;
  Object* templates = c ? c->blocksOri.get() : nullptr;
  Object* world = c ? c->blocksCreated.get() : nullptr;
  Inventory* inv = inventory();
  if (!REQUIRE(c && player && templates && world && inv)) return;
  // Silent limits: too low, out of reach, or no figure in the world.
  if (point.y <= kLowestY || Distance(ReachCentre(), point) >= kActionReach ||
      !player->activeInHierarchy()) {
    return;
  }
  const auto selected = static_cast<size_t>(c->state().globalInvSelect);
  if (selected >= inv->size()) return;
  const std::optional<Kind> kind = KindOfCode(inv->invIndex[selected]);
  if (!kind) return;  // a slot of an unknown kind (a damaged save) places nothing
  Object* templ = templates->child(Index(*kind));
  if (!REQUIRE(templ)) return;

  const float bx = Snap(point.x), by = Snap(point.y);
  const Vec2 below{bx, by - kCell}, above{bx, by + kCell};
  const float playerX = player->position().x;

  struct Copy {
    Object* templ;
    Vec3 at;
    float mirror;  // the sign of the copy's horizontal scale; 0 keeps the template's
  };
  std::vector<Copy> copies;
  bool refused = CellTaken(engine().physics(), world, {bx, by});
  if (kind == Kind::Door) {
    const Collider* under = Probe(below);
    refused = refused || !under || Probe(above) || under->gameObject()->tag != "block" ||
              IsTrigger(under->gameObject());
    copies.push_back({templ, {bx, by, 0}, point.x > playerX ? -1.0f : 1.0f});
  } else if (IsPlant(*kind)) {
    const Collider* under = Probe(below);
    const Object* ground = under ? under->gameObject() : nullptr;
    refused = refused || !ground ||
              (!IsCopyOf(ground->name, Kind::Grass) && !IsCopyOf(ground->name, Kind::Dirt)) ||
              IsTrigger(ground);
    copies.push_back({templ, {bx, by, 0}, 0});
  } else if (kind == Kind::Bed) {
    // The bed's other half lies on the side away from the player.
    const float side = playerX > bx ? -kCell : kCell;
    const Collider* under = Probe(below);
    const Collider* sideCell = Probe({bx + side, by});
    const Collider* sideUnder = Probe({bx + side, by - kCell});
    refused = refused || !under || sideCell || !sideUnder || under->gameObject()->tag != "block" ||
              sideUnder->gameObject()->tag != "block" || IsTrigger(under->gameObject());
    copies.push_back({templ, {bx, by, 0}, point.x > playerX ? 1.0f : -1.0f});
  } else if (IsFencePost(*kind)) {
    const std::string_view post = CloneName(*kind);
    Object* connector = templates->child(Index(ConnectorOf(*kind)));
    Physics& physics = engine().physics();
    const std::vector<Collider*> along = physics.OverlapArea({bx - kCell, by}, {bx + kCell, by});
    const bool occupied = physics.OverlapCircleFirst({bx, by}, kFenceOccupancyRadius) != nullptr;
    const Collider* under = Probe(below);
    bool right = false, left = false;
    for (const Collider* col : along) {
      const Object* o = col->gameObject();
      if (o->name != post) continue;
      const float x = o->position().x;
      if (x > bx + kFenceNeighbourMargin) {
        right = true;
      } else if (x < bx - kFenceNeighbourMargin) {
        left = true;
      }
    }
    refused = refused || !under || under->gameObject()->tag != "block" || occupied;
    copies.push_back({templ, {bx, by, -5}, 0});
    if (connector && right) copies.push_back({connector, {bx + kFenceConnectorOffset, by, 0}, 0});
    if (connector && left) copies.push_back({connector, {bx - kFenceConnectorOffset, by, 0}, 0});
  } else if (NeverPlaced(*kind)) {
    refused = true;
  } else {
    // Free: no collider contained the pressed point and no world object stands in the cell.
    copies.push_back({templ, {bx, by, 0}, 0});
  }
  if (refused) {
    c->PushNotification("YOU CAN'T PUT BLOCK ON THAT POSITION", 28);
    return;
  }

  for (const Copy& copy : copies) {
    Object* o = engine().Instantiate(*copy.templ, copy.at, world);
    o->SetLocalRotation(0);
    if (copy.mirror != 0) {
      const Vec3 s = o->localScale();
      o->SetLocalScale({std::fabs(s.x) * copy.mirror, s.y, s.z});
    }
    o->SetActive(true);
  }
  if (inv->MinusItemInInventory(1)) {
    inv->SetSelectedForButtonUI();
    if (c->state().globalSound) {
      if (AudioSource* src = c->source(Source::Place)) src->Play();
    }
  }
  FirstGameHints::Done(engine(), HintStep::Place);
}
