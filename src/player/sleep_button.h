#pragma once
// The sleep button, shown while the figure touches a bed: sleeps through the night to 7 o'clock.
#include "platform/objects/component.h"
#include "platform/objects/object.h"

class SleepButton : public Component {
 public:
  COMPONENT_CLONE(SleepButton)
  void ButtonSleep();

 private:
  // Wakes the figure at 7 in the morning; runs on the controller.
  Routine WakeUp(Ref<class Controller> controller, Ref<class Player> sleeper);
};
