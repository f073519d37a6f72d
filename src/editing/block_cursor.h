#pragma once
// The block cursor: marks the grid cell under the pointer while a press near the player lasts,
// and says "no" for a moment (red) on the cell of a press out of reach.
#include <cstdint>

#include "platform/objects/component.h"
#include "platform/objects/math_types.h"
#include "platform/objects/routine.h"

class BlockCursor : public Component {
 public:
  COMPONENT_CLONE(BlockCursor)
  static constexpr double kRefusalSeconds = 0.35;
  bool follow = false;  // armed: shown and, with the mouse, following the pointer's cell

  // Moves the cursor to the centre of the cell under a screen point.
  void SetPosition(Vec2 pos);
  // Shows or hides the cursor's sprite (the object itself stays active), in its normal look.
  void Show(bool shown);
  // Shows the "no" look on the cell under the screen point for kRefusalSeconds; nothing while
  // the cursor is armed.
  void Refuse(Vec2 screen);
  bool refusing() const { return refusing_; }

 private:
  Routine EndRefusal(uint64_t refusal);
  uint64_t refusals_ = 0;
  bool refusing_ = false;
};
