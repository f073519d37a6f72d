#pragma once
// A leaves block: one in eight, drawn before its first frame, turns into an apple a random 10 to 80
// seconds later (the apple falls as a loose item, the leaves go). The draw is made for every copy,
// so leaves restored by a load get a new chance.
#include "platform/objects/component.h"

class Leaves : public Behaviour {
 public:
  COMPONENT_CLONE(Leaves)
  static constexpr int kAppleOdds = 8;  // one in this many
  static constexpr float kAppleMin = 10;
  static constexpr float kAppleMax = 80;

  void Start() override;

 private:
  Routine DropApple();
};
