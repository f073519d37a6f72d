// What the figure touches. Its trigger sensor finds the ground, the stations beside it, doors,
// beds, ladders and pistons; its solid colliders pick up loose items and get burnt by lava.
// Blocks are told apart by the kind of their copy (its name).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/kinds.h"
#include "core/layout.h"
#include "inventory/inventory.h"
#include "inventory/station_panels.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/player.h"
#include "world/door.h"
#include "world/item_info.h"
#include "world/piston.h"

namespace {

constexpr float kPistonThrow = 23;
constexpr float kLavaThrow = 9500;
constexpr size_t kSleepButton = layout::Index(layout::ContextButton::Sleep);

bool SolidBlock(const Collider& other) {
  return other.gameObject()->tag == "block" && !other.isTrigger();
}

void ShowSleepButton(Controller* c, bool shown) {
  if (!REQUIRE(c && c->buttonsUI.size() > kSleepButton)) return;
  if (Object* button = c->buttonsUI[kSleepButton].get()) button->SetActive(shown);
}

}  // namespace

void Player::OnTriggerEnter(Collider& other) {
  Object& o = other.object();
  if (SolidBlock(other)) ++groundedCounter;
  if (IsCopyOf(o.name, Kind::Piston)) {
    // Thrown straight up, whatever the figure was doing sideways.
    if (Rigidbody* b = body()) b->SetVelocity({0, kPistonThrow});
    if (auto* piston = o.GetComponent<Piston>()) piston->ChangeSprite();
  }
}

void Player::OnTriggerStay(Collider& other) {
  Object& o = other.object();
  if (SolidBlock(other)) grounded = canJump1Anim = canJump2Anim = true;
  if (o.tag != "block") return;
  switch (KindOfCloneName(o.name).value_or(Kind::Grass)) {
    case Kind::Chest:
      chestCol = &o;
      break;
    case Kind::CraftingTable:
      craftingCol = &o;
      break;
    case Kind::Furnace:
      furnaceCol = &o;
      break;
    case Kind::Door:
      // A closed door opens as soon as the figure reaches it.
      if (auto* door = o.GetComponent<Door>(); door && !door->openned) door->OpenDoor();
      break;
    case Kind::Bed:
      if (!bedCol) ShowSleepButton(controller(), true);
      bedCol = &o;
      break;
    case Kind::Ladder:
      ladderCol = &o;
      break;
    default:
      break;
  }
}

void Player::OnTriggerExit(Collider& other) {
  Object& o = other.object();
  if ((o.tag == "block" || o.tag == "block2") && !other.isTrigger()) {
    grounded = false;
    --groundedCounter;
  }
  if (o.tag != "block") return;
  switch (KindOfCloneName(o.name).value_or(Kind::Grass)) {
    case Kind::Chest:
      chestCol = nullptr;
      // The panel shows the chest touched: it closes with it (the long page stays open).
      if (Controller* c = controller()) CloseChestPanel(*c);
      break;
    case Kind::CraftingTable:
      craftingCol = nullptr;
      // Crafting needs the table: its panel closes when the figure leaves it, like a chest's.
      if (Controller* c = controller()) CloseStationPanel(c->craftingInventory);
      break;
    case Kind::Furnace:
      furnaceCol = nullptr;
      if (Controller* c = controller()) CloseStationPanel(c->furnaceInventory);
      break;
    case Kind::Door:
      // The contact with the door ends when the figure has left all of it (its solid collider is
      // off while it is open, its trigger spans the doorway): the figure is clear of the doorway.
      if (auto* door = o.GetComponent<Door>(); door && door->openned) door->CloseDoor();
      break;
    case Kind::Bed:
      bedCol = nullptr;
      ShowSleepButton(controller(), false);
      break;
    case Kind::Ladder:
      ladderCol = nullptr;
      break;
    default:
      break;
  }
}

void Player::ForgetContacts() {
  chestCol = craftingCol = furnaceCol = bedCol = ladderCol = nullptr;
  lavaTouched_.clear();
  grounded = false;
  groundedCounter = 0;
  Controller* c = controller();
  if (!c) return;
  ShowSleepButton(c, false);
  // Closed without the chest's sound: the game-end sound is playing.
  for (const ObjRef* panel : {&c->chestInventory, &c->craftingInventory, &c->furnaceInventory})
    CloseStationPanel(*panel);
}

void Player::OnCollisionEnter(const Collision& collision) {
  Object* o = collision.gameObject();
  if (!o) return;
  Controller* c = controller();

  // Picking up a loose item. The flag keeps a second contact of the same step (another collider
  // of the figure) from adding it again before it is gone. An item may stand for a whole stack:
  // what fits is taken, the rest stays lying, and the player is told there is no room for it.
  if (o->tag == "item") {
    auto* info = o->GetComponent<ItemInfo>();
    if (info && !info->collected) {
      auto* inv = object().GetComponent<Inventory>();
      const int32_t count = std::max(info->itemCount, 1);
      const int32_t taken =
          inv ? inv->InputItemsThatFit(info->itemName, count, info->itemIndex) : 0;
      if (taken > 0) {
        if (c && c->state().globalSound) {
          c->PlaySound(object(), FigureSource::Pickup, Sound::Pickup);
        }
        inv->SetSelectedForButtonUI();
      }
      if (taken == count) {
        info->collected = true;
        engine().Destroy(o);
      } else {
        info->itemCount = count - taken;
        if (c) c->PushNotification("YOU DON'T HAVE FREE SPACE IN INVENTORY", 28);
      }
    }
  }

  if (IsCopyOf(o->name, Kind::Lava)) TouchLava(*o);
}

void Player::OnCollisionExit(const Collision& collision) {
  if (const Object* o = collision.gameObject(); o && IsCopyOf(o->name, Kind::Lava))
    std::erase(lavaTouched_, ObjRef(o));
}

// A brush is one contact, however many of the figure's colliders meet the lava; a touch is every
// lava contact from the first until the figure is clear of lava and its throw is over, however
// many cells it meets and however often a contact ends and begins again meanwhile.
void Player::TouchLava(Object& lava) {
  // A contact whose end went unheard (a block hidden) no longer counts.
  std::erase_if(lavaTouched_, [](const ObjRef& r) {
    const Object* o = r.get();
    return !o || !o->activeInHierarchy();
  });
  const bool touching = !lavaTouched_.empty();
  lavaTouched_.emplace_back(&lava);
  if (touching || engine().time() < burntUntil_) return;
  MinusHealthWithJump(static_cast<float>(engine().random().Range(18, 22)), kLavaThrow, lava);
  burntUntil_ = engine().time() + kThrowTime;
}
