#pragma once
// The drag record: the stack carried while it is dragged between slots, and the slot button the
// drag started from. It carries something only while invSize is at least 1.
//
// The source slot keeps its stack during the drag, and it can change meanwhile (a drop, a
// placement, a pick-up): the release moves what the source slot holds then. The name is the item
// picked up at the press, which the drag icon shows; the touch dispatcher keeps the size and index
// in step with the source slot every frame, and ends the carrying once the slot no longer holds
// that item or a chest's drag has lost its chest.
#include <cstdint>
#include <string>

#include "platform/objects/component.h"
#include "platform/objects/object.h"

class InventoryMover : public Component {
 public:
  COMPONENT_CLONE(InventoryMover)
  void RemapReferences(const RefMap& map) override {
    invObj = map.Map(invObj);
    invChest = map.Map(invChest);
  }
  std::string invName;
  int32_t invSize = 0;
  int32_t invIndex = 0;
  ObjRef invObj;    // the source slot button ("invButton" or "cheButton"), or none
  ObjRef invChest;  // for a drag from a chest slot: the chest it came from
};
