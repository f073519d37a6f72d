#pragma once
// A chicken: wanders left and right with pauses between short walks, facing the way it walks, and
// now and then lays an egg. A restored chicken starts standing, facing left.
#include "platform/objects/component.h"
#include "platform/objects/object.h"

class Animator;
class Rigidbody;

class Chicken : public Behaviour {
 public:
  COMPONENT_CLONE(Chicken)
  static constexpr float kWalkSpeed = 3;

  bool go = false;  // walking
  int dir = -1;     // -1 left, +1 right
  Ref<Rigidbody> rb;
  Ref<Animator> anim;

  void Awake() override;  // looks up the body and the animator, starts both cycles
  void Update() override;
  // Lays one egg at the chicken's position: a loose item, not thrown.
  void DropEgg();

 private:
  // One phase of the walk-and-pause cycle; each starts the next.
  Routine RunAndChangeDirection(float waitTime);
  Routine EnumDropEgg();
};
