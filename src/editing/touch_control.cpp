#include "editing/touch_control.h"

#include <algorithm>
#include <cmath>

#include "core/controller.h"
#include "editing/block_cursor.h"
#include "inventory/chest.h"
#include "inventory/inventory.h"
#include "inventory/inventory_mover.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "world/door.h"

// For example, 2.5 / 1.6 = 1.5625 rounds to 2 and gives 3.2, while 0.8 / 1.6 is an exact half and
// goes to 0.
float TouchControl::Snap(float v) {
  // nearbyint rounds halves to even in the default rounding mode.
  return kCell * std::nearbyint(v / kCell);
}

Controller* TouchControl::controller() const {
  return Controller::Of(engine());
}

Inventory* TouchControl::inventory() const {
  Controller* c = controller();
  return c ? Inventory::Of(*c) : nullptr;
}

InventoryMover* TouchControl::mover() const {
  Inventory* inv = inventory();
  Object* m = inv ? inv->globalMover.get() : nullptr;
  return m ? m->GetComponent<InventoryMover>() : nullptr;
}

Chest* TouchControl::OpenChest() const {
  Controller* c = controller();
  return c ? Chest::Open(*c) : nullptr;
}

const Collider* TouchControl::Probe(Vec2 p) const {
  return engine().physics().PointQueryFirst(p);
}

Vec2 TouchControl::ReachCentre() const {
  Controller* c = controller();
  Object* p = c ? c->player.get() : nullptr;
  if (!REQUIRE(p)) return {};
  const Vec3 at = p->position();
  return {at.x, at.y + 1.0f};
}

namespace {

bool Shown(const ObjRef& o) {
  return o && o->activeInHierarchy();
}

BlockCursor* CursorOf(Controller* c) {
  Object* o = c ? c->blockCursor.get() : nullptr;
  return o ? o->GetComponent<BlockCursor>() : nullptr;
}

}  // namespace

void TouchControl::Update() {
  FollowDragSource();
  Input& in = engine().input();
  if (IsPhone(engine().platform())) {
    // Touches are handled in list order; a copy, since a handler may change the input.
    const std::vector<Touch> touches = in.touches();
    for (const Touch& t : touches) {
      if (t.phase == TouchPhase::Began) {
        Press(t.position, {t, t.position});
      } else if (t.phase == TouchPhase::Ended) {
        Release(t.position);
      }
    }
    return;
  }
  BlockCursor* cursor = CursorOf(controller());
  if (cursor && cursor->follow) cursor->SetPosition(in.mousePosition());
  if (in.mouseDown()) Press(in.mousePosition(), {std::nullopt, in.mousePosition()});
  if (in.mouseUp()) Release(in.mousePosition());
  if (in.rightMouseDown()) PlaceOnly(in.mousePosition());
  if (in.rightMouseUp() && !in.mouseHeld()) DisarmCursor();
}

void TouchControl::ArmCursor(Vec2 screen, Vec2 world, const std::vector<Collider*>& hits,
                             bool touch, bool editing) {
  BlockCursor* cursor = CursorOf(controller());
  if (!cursor) return;
  const float reach = Distance(ReachCentre(), world);
  if (!cursor->follow && reach < kCursorReach) {
    cursor->follow = true;
    if (touch) cursor->SetPosition(screen);
    cursor->Show(true);
  }
  // A press on the world out of reach does nothing: the cursor says so on that cell.
  if (editing && reach >= kActionReach && !engine().ui().ObjectAt(screen)) {
    const bool onButton = std::any_of(hits.begin(), hits.end(), [](const Collider* h) {
      const std::string& tag = h->gameObject()->tag;
      return tag == "invButton" || tag == "cheButton";
    });
    if (!onButton) cursor->Refuse(screen);
  }
}

void TouchControl::DisarmCursor() {
  if (BlockCursor* cursor = CursorOf(controller()); cursor && cursor->follow) {
    cursor->follow = false;
    cursor->Show(false);
  }
}

void TouchControl::PlaceOnly(Vec2 screen) {
  Controller* c = controller();
  if (!REQUIRE(c)) return;
  if (c->Paused()) return;
  const Vec2 w = engine().ScreenToWorld(screen);
  const std::vector<Collider*> hits = engine().physics().PointQuery(w);
  const bool editing = !Shown(c->longInventory) && !Shown(c->pauseUI);
  ArmCursor(screen, w, hits, false, editing);
  if (!editing) return;
  Inventory* inv = inventory();
  const auto selected = static_cast<size_t>(c->state().globalInvSelect);
  if (hits.empty()) {
    if (inv && selected < inv->size() && inv->invSize[selected] >= 1) CreateBlock(w);
    return;
  }
  if (Distance(ReachCentre(), w) >= kActionReach) return;
  // Under the pointer: a door is opened or shut (as walking through it does); a block, a plant, a
  // chicken or a slot is left alone.
  for (const Collider* hit : hits) {
    auto* door = hit->gameObject()->GetComponent<Door>();
    if (!door) continue;
    if (door->openned) {
      door->CloseDoor();
    } else {
      door->OpenDoor();
    }
    return;
  }
}

void TouchControl::Press(Vec2 screen, const Pointer& pointer) {
  Controller* c = controller();
  if (!REQUIRE(c)) return;
  // The pause panel takes every press: none reaches the world or a slot under it.
  if (c->Paused()) return;
  const Vec2 w = engine().ScreenToWorld(screen);
  const std::vector<Collider*> hits = engine().physics().PointQuery(w);
  const float reach = Distance(ReachCentre(), w);

  const bool editing = !Shown(c->longInventory) && !Shown(c->pauseUI);
  ArmCursor(screen, w, hits, pointer.touch.has_value(), editing);
  Inventory* inv = inventory();
  const auto selected = static_cast<size_t>(c->state().globalInvSelect);
  if (hits.empty() && editing && inv && selected < inv->size() && inv->invSize[selected] >= 1) {
    CreateBlock(w);
  }
  for (Collider* hit : hits) {
    // Handlers may destroy what the query found: weak handles, checked per hit.
    Ref<Collider> ref(hit);
    if (!ref) continue;
    Object* o = ref->gameObject();
    if (o->tag == "invButton") {
      if (o->name != "MoreItemButton") PickItemFromButton(o, pointer);
      break;
    }
    if (o->tag == "cheButton") {
      PickItemFromButton(o, pointer);
      break;
    }
    if (o->tag == "block" && editing && reach < kActionReach) {
      DestroyBlock(w, WorldTarget(hits, *o));
      break;
    }
  }
}

// A block keeps to its cell, a creature does not: one standing across a cell's edge reaches with
// its collider over the block in the next cell, which the cursor marks. The block under the
// pointer goes first; a creature only where nothing else is under the pointer.
Object* TouchControl::WorldTarget(const std::vector<Collider*>& hits, Object& first) {
  if (first.layer != kinds::kCreatureLayer) return &first;
  for (const Collider* hit : hits) {
    Object* o = hit->gameObject();
    if (o->tag == "block" && o->layer != kinds::kCreatureLayer) return o;
  }
  return &first;
}

void TouchControl::Release(Vec2 screen) {
  Controller* c = controller();
  if (!REQUIRE(c)) return;
  const Vec2 w = engine().ScreenToWorld(screen);
  const std::vector<Collider*> hits = engine().physics().PointQuery(w);
  DisarmCursor();
  if (Object* icon = c->moverInventory.get(); icon && icon->activeSelf()) icon->SetActive(false);
  std::vector<Ref<Collider>> refs(hits.begin(), hits.end());
  for (const Ref<Collider>& ref : refs) {
    if (!ref) continue;
    Object* o = ref->gameObject();
    if (o->tag == "invButton" || o->tag == "cheButton") DropItemOnButton(o);
  }
  ClearMover();
}
