#pragma once
// The player figure's component. This holds health and the health bar; walking, jumping,
// contacts and stations join it with the movement and contact code.
#include "platform/component.h"
#include "platform/object.h"

class Player : public Behaviour {
 public:
  COMPONENT_CLONE(Player)
  float health = 100;
  ObjRef chestCol, craftingCol, furnaceCol, bedCol, ladderCol;

  // Redraws the health bar: child 3 is the holder (mirrored back when the figure faces left),
  // its child 1 the bar scaled to health / 100.
  void CalculateHealth();
  void AddHealth(float plus);
};
