// What the figure touches. Its trigger sensor finds the ground, the stations beside it, doors,
// beds, ladders and pistons; its solid colliders pick up loose items and get burnt by lava.
// Blocks are told apart by the name of their copy: kind name + "(Clone)".
#include <string>
#include <vector>

#include "core/controller.h"
#include "inventory/inventory.h"
#include "inventory/item_info.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/rigidbody.h"
#include "player/player.h"
#include "world/door.h"
#include "world/piston.h"

namespace {

constexpr float kPistonThrow = 23;
constexpr float kLavaThrow = 9500;
constexpr size_t kSleepButton = 4;  // in Controller::buttonsUI
constexpr size_t kPickupSound = 5;  // in Controller::sounds

bool SolidBlock(const Collider& other) {
  return other.gameObject()->tag == "block" && !other.isTrigger();
}

void ShowSleepButton(Controller* c, bool shown) {
  if (!c || c->buttonsUI.size() <= kSleepButton) return;
  if (Object* button = c->buttonsUI[kSleepButton].get()) button->SetActive(shown);
}

}  // namespace

void Player::OnTriggerEnter(Collider& other) {
  Object& o = other.object();
  if (SolidBlock(other)) ++groundedCounter;
  if (o.name == "piston(Clone)") {
    // Thrown straight up, whatever the figure was doing sideways.
    if (Rigidbody* b = body()) b->SetVelocity({0, kPistonThrow});
    if (auto* piston = o.GetComponent<Piston>()) piston->ChangeSprite();
  }
}

void Player::OnTriggerStay(Collider& other) {
  Object& o = other.object();
  if (SolidBlock(other)) grounded = canJump1Anim = canJump2Anim = true;
  if (o.tag != "block") return;
  if (o.name == "chest(Clone)") {
    chestCol = &o;
  } else if (o.name == "craftingTable(Clone)") {
    craftingCol = &o;
  } else if (o.name == "furnace(Clone)") {
    furnaceCol = &o;
  } else if (o.name == "door(Clone)") {
    // A closed door opens as soon as the figure reaches it.
    if (auto* door = o.GetComponent<Door>(); door && !door->openned) door->OpenDoor();
  } else if (o.name == "bed(Clone)") {
    if (!bedCol) ShowSleepButton(controller(), true);
    bedCol = &o;
  } else if (o.name == "ladder(Clone)") {
    ladderCol = &o;
  }
}

void Player::OnTriggerExit(Collider& other) {
  Object& o = other.object();
  if ((o.tag == "block" || o.tag == "block2") && !other.isTrigger()) {
    grounded = false;
    --groundedCounter;
  }
  if (o.tag != "block") return;
  if (o.name == "chest(Clone)") {
    chestCol = nullptr;
  } else if (o.name == "craftingTable(Clone)") {
    craftingCol = nullptr;
  } else if (o.name == "furnace(Clone)") {
    furnaceCol = nullptr;
  } else if (o.name == "door(Clone)") {
    // The door's solid collider is off while it is open, so this is its trigger telling that the
    // figure has left the doorway.
    if (auto* door = o.GetComponent<Door>(); door && door->openned) door->CloseDoor();
  } else if (o.name == "bed(Clone)") {
    bedCol = nullptr;
    ShowSleepButton(controller(), false);
  } else if (o.name == "ladder(Clone)") {
    ladderCol = nullptr;
  }
}

void Player::OnCollisionEnter(const Collision& collision) {
  Object* o = collision.gameObject();
  if (!o) return;
  Controller* c = controller();

  // Picking up a loose item. The flag keeps a second contact of the same step (another collider
  // of the figure) from adding it again before it is gone.
  if (o->tag == "item") {
    auto* info = o->GetComponent<ItemInfo>();
    if (info && !info->collected) {
      auto* inv = object().GetComponent<Inventory>();
      if (inv && inv->InputItemInInventory(info->itemName, 1, info->itemIndex)) {
        if (Controller::globalSound && c) {
          c->PlaySound(object(), 1, kPickupSound);
        }
        inv->SetSelectedForButtonUI();
        info->collected = true;
        engine().Destroy(o);
      } else if (c) {
        c->PushNotification("YOU DON'T HAVE FREE SPACE IN INVENTORY", 28);
      }
    }
  }

  if (o->name == "lava(Clone)") {
    MinusHealthWithJump(static_cast<float>(engine().random().Range(18, 22)), kLavaThrow, *o);
  }
}
