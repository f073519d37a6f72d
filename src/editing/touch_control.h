#pragma once
// Turns the player's pointer into world edits. Every frame of "Level" it reads the touches (on
// phones) or the mouse (elsewhere); a press starts a slot drag, places the selected item into an
// empty cell or breaks a block, a release ends the drag. A right click only places: the selected
// item into an empty cell, or it opens or shuts a door; it never breaks anything and never
// touches a slot. It also arms the block cursor.
//
// The work is split by what it does:
//   touch_control.cpp   the per-frame dispatch of presses and releases
//   block_placement.cpp CreateBlock: the placement rules of each kind
//   block_breaking.cpp  DestroyBlock: what each kind yields when broken
//   slot_drag.cpp       PickItemFromButton, DropItemOnButton, SelectSlot, ClearMover
#include <optional>
#include <string>
#include <vector>

#include "core/kinds.h"
#include "platform/objects/component.h"
#include "platform/objects/input.h"
#include "platform/objects/math_types.h"

class Controller;
class Inventory;
class Chest;
class Collider;
class InventoryMover;
class Object;
struct SlotArrays;

class TouchControl : public Behaviour {
 public:
  COMPONENT_CLONE(TouchControl)
  static constexpr float kCell = 1.6f;
  static constexpr float kCursorReach = 4.0f;
  static constexpr float kActionReach = 4.6f;
  static constexpr float kLowestY = -30;

  void Update() override;

  // Places one item of the selected slot at the cell of `point` (a world point inside no
  // collider), following the rule of its kind.
  void CreateBlock(Vec2 point);
  // Breaks `item` and throws out its yield; names outside the yield table cannot be broken.
  void DestroyBlock(Vec2 point, Object* item);

  // The pointer of a press on a slot button: the touch on phones, else only the mouse position.
  struct Pointer {
    std::optional<Touch> touch;
    Vec2 screen;
  };
  // Starts a drag from a slot button (it carries nothing when the slot is free).
  void PickItemFromButton(Object* button, const Pointer& pointer);
  // Ends a drag over a slot button: merge, swap, or select the short-bar slot.
  void DropItemOnButton(Object* button);
  // Selects the short-bar slot a slot button shows and puts the frame over it, as a tap on it
  // does; a long-page slot is not selected.
  void SelectSlot(Object& button);
  // Forgets the drag after every release.
  void ClearMover();

  // The cell centre a world coordinate snaps to: 1.6 x the nearest integer of (v / 1.6) in single
  // precision, an exact half going to the even integer.
  static float Snap(float v);
  // Where reach is measured from: the player's position + (0, 1).
  Vec2 ReachCentre() const;

 private:
  void Press(Vec2 screen, const Pointer& pointer);
  void Release(Vec2 screen);
  // The right button's press: places, or opens or shuts a door; breaks nothing.
  void PlaceOnly(Vec2 screen);
  // Shows the block cursor at a press within its reach, or marks it refused on the cell when the
  // press on the world is out of reach for an edit. `editing`: no page or pause panel is shown.
  void ArmCursor(Vec2 screen, Vec2 world, const std::vector<Collider*>& hits, bool touch,
                 bool editing);
  // Hides the block cursor a press showed.
  void DisarmCursor();
  Controller* controller() const;
  Inventory* inventory() const;  // the player's
  InventoryMover* mover() const;
  Chest* OpenChest() const;  // the chest the player touches, or none
  // The slot a drag carries from, as it is now: none when nothing is carried, when the source
  // slot no longer holds the item picked up, or when a chest's drag has lost its chest (the
  // player touches another chest or none).
  struct Carried {
    SlotArrays* slots = nullptr;
    size_t slot = 0;
    Chest* chest = nullptr;  // set when the source is a chest slot
    explicit operator bool() const { return slots != nullptr; }
  };
  Carried CarriedStack() const;
  // Redraws the slot a drag came from, in its chest or the inventory.
  static void RefreshSource(const Carried& from, Inventory& inv);
  // Keeps the drag record in step with its source slot; once the source is gone, stops carrying
  // and hides the drag icon.
  void FollowDragSource();
  // What a press on the world breaks, of the colliders under the pointer (`first` is the first
  // world object among them).
  static Object* WorldTarget(const std::vector<Collider*>& hits, Object& first);
  // The first collider containing a world point, as the placement rules probe a cell.
  const class Collider* Probe(Vec2 p) const;
  // Drops a copy of the kind's item template at `at`, pushed up with a random sideways force or
  // not.
  Object* Drop(Kind item, Vec3 at, bool pushed);
  // The crop yield: one pushed drop, two or three when the crop is ripe.
  void CropYield(Kind crop, Object& plant);
  void GroundYield(Object& ground);
};
