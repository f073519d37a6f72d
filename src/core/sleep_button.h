#pragma once
// The sleep button, shown while the figure touches a bed: sleeps through the night to 7 o'clock.
#include "platform/component.h"

class SleepButton : public Component {
 public:
  COMPONENT_CLONE(SleepButton)
  void ButtonSleep();

 private:
  Routine WakeUp();
};
