#pragma once
// The drag record: the stack carried while it is dragged between slots, and the slot button the
// drag started from. It carries something only while invSize is at least 1.
#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/object.h"

class InventoryMover : public Component {
 public:
  COMPONENT_CLONE(InventoryMover)
  void RemapReferences(const RefMap& map) override { invObj = map.Map(invObj); }
  std::string invName;
  int32_t invSize = 0;
  int32_t invIndex = 0;
  ObjRef invObj;  // the source slot button ("invButton" or "cheButton"), or none
};
