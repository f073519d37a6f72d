#pragma once
// A door: open (open look, its first, solid collider off, so bodies pass) or closed. Its second
// collider, a trigger over the door's cell, tells the figure's contact handling when the figure
// has walked clear of the doorway.
#include "platform/objects/component.h"

class Door : public Component {
 public:
  COMPONENT_CLONE(Door)
  bool openned = false;

  void OpenDoor();
  void CloseDoor();
};
