#pragma once
// Keys for the on-screen buttons: in "Level" 1 to 6 select the short bar's slots, the mouse wheel
// steps along them (down: the next slot, up: the one before, wrapping at the ends), E opens and
// closes the long page as the more button does, Escape (or a gamepad's Start) pauses and resumes;
// in "Menu" Escape closes the settings or the skin panel as its exit button does.
// A key acts only when a tap on its button would reach the button now: nothing covers it (the
// pause panel, the game-end screen, the loading or the sleep cover), so a key never does what a
// tap could not. Walking, jumping, climbing and dropping keys are the figure's own (Player,
// LadderButton).
#include "platform/objects/component.h"

class Object;

class DesktopKeys : public Behaviour {
 public:
  COMPONENT_CLONE(DesktopKeys)
  void Update() override;

 private:
  // Closes the menu's settings or skin panel when one is shown; false when none is.
  bool CloseMenuPanel() const;
  // The shown UI object of that name when a tap at its centre would reach it, else none.
  Object* Reachable(const char* name) const;
  // Selects short-bar slot i as a tap on it would, when a tap would reach it.
  void SelectShortBarSlot(size_t i) const;
};
