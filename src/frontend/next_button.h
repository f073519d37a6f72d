#pragma once
// The next button of the game-end screen: back to the title menu.
#include "platform/objects/component.h"

class NextButton : public Component {
 public:
  COMPONENT_CLONE(NextButton)
  void ButtonNext();
};
