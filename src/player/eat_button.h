#pragma once
// The on-screen eat button: eats one item of the selected stack.
#include <string>

#include "platform/component.h"

class EatButton : public Component {
 public:
  COMPONENT_CLONE(EatButton)
  // The health a food restores; 0 for anything that is not food.
  static float FoodValue(const std::string& name);
  void ButtonEat();
};
