#pragma once
// The on-screen eat button: eats one item of the selected stack.
#include <cstdint>
#include <string>

#include "platform/objects/component.h"
#include "platform/objects/object.h"
#include "platform/objects/routine.h"

class Controller;

class EatButton : public Component {
 public:
  COMPONENT_CLONE(EatButton)
  // The health a food restores; 0 for anything that is not food.
  static float FoodValue(const std::string& name);
  void ButtonEat();

 private:
  void ShowGain(Controller& c, float gained);
  Routine HideGain(ObjRef label, uint64_t shown);
  void HideIfLast(const ObjRef& label, uint64_t shown) const;
  uint64_t shown_ = 0;  // bites shown so far
};
