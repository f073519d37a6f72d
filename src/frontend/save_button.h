#pragma once
// The save button of "Level": saves the game by hand.
#include "platform/objects/component.h"

class SaveButton : public Component {
 public:
  COMPONENT_CLONE(SaveButton)
  // Saves, then shows "GAME SAVED" once the save has reached the store; a failed save leaves its
  // "GAME NOT SAVED" showing. After the game has ended it does nothing: dying deleted the save,
  // and writing the dead game back would let it be loaded and played on.
  void ButtonSave();
};
