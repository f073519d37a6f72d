#pragma once
// Drawing a slot onto its button, shared by the inventory and the chests: child 0 of the button is
// the icon, child 1 the count. A stack of 0 or less shows the transparent icon and no count.
#include <cstdint>

#include "core/slot_arrays.h"

class Controller;
class Object;

// The item template of an index, or none when the index names no template.
Object* ItemTemplate(const Controller& c, int32_t index);
// Draws slot `slot` of `slots` with item template `index`'s picture onto `button`.
void DrawSlotOnButton(const Controller& c, const SlotArrays& slots, int32_t slot, int32_t index,
                      Object* button);
