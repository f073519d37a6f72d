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

  // Whether a chicken at p is in the world: within x and y of -150 ... 150 and above y -40. The
  // kill zone lies at most 3 rows below the lowest row (whose y is -28.8 at the lowest) and is 2
  // deep, so a chicken below -40 has gone past it (or was loaded there) and would fall for ever;
  // one beyond the bounds is past the world's edge.
  static bool InWorld(Vec2 p);

  void Awake() override;  // looks up the body and the animator, starts both cycles
  // Walks; a chicken that has left the world is removed, as the kill zone would remove it.
  void Update() override;
  // Lays one egg at the chicken's position: a loose item, not thrown.
  void DropEgg();

 private:
  // One phase of the walk-and-pause cycle; each starts the next.
  Routine RunAndChangeDirection(float waitTime);
  Routine EnumDropEgg();
};
