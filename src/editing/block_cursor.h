#pragma once
// The block cursor: marks the grid cell under the pointer while a press near the player lasts.
#include "platform/component.h"
#include "platform/math_types.h"

class BlockCursor : public Component {
 public:
  COMPONENT_CLONE(BlockCursor)
  bool follow = false;  // armed: shown and, with the mouse, following the pointer's cell

  // Moves the cursor to the centre of the cell under a screen point.
  void SetPosition(Vec2 pos);
  // Shows or hides the cursor's sprite (the object itself stays active).
  void Show(bool shown);
};
