#pragma once
// The skin panel's arrows: step through the skin colours and tint the preview.
#include "platform/objects/component.h"

class Controller;

class SkinArrow : public Component {
 public:
  COMPONENT_CLONE(SkinArrow)
  void LeftArrowButton();
  void RightArrowButton();

 private:
  // Stores the colour and tints the preview with it.
  void Apply(const Controller& c);
};
