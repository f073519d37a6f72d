#pragma once
// The player figure's component: health and the health bar, the walking state, and the stations
// the figure touches. Movement, jumping and the contact rules join it with the movement code.
#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/object.h"

class Player : public Behaviour {
 public:
  COMPONENT_CLONE(Player)
  void RemapReferences(const RefMap& map) override;

  float health = 100;
  bool move = false;
  bool left = false;
  bool right = false;
  bool grounded = true;
  int32_t groundedCounter = 0;
  bool sleep = false;
  bool canMoveAnim = true;
  bool canStayAnim = true;
  bool canJump1Anim = true;
  bool canJump2Anim = true;
  bool minusJump = false;
  ObjRef chestCol, craftingCol, furnaceCol, bedCol, ladderCol;

  // Stops walking: "right" unless walking left, "left" unless walking right, "both" always; never
  // while asleep.
  void StopGo(const std::string& side);

  // Redraws the health bar: child 3 is the holder (mirrored back when the figure faces left),
  // its child 1 the bar scaled to health / 100.
  void CalculateHealth();
  void AddHealth(float plus);
};
