#pragma once
// The pause button, the pause panel's way back to the menu, and the panel's full-size background
// "BG", whose release resumes. Each carries one; the scene binds the presses.
#include "platform/objects/component.h"

class Engine;

class PauseButton : public Component {
 public:
  COMPONENT_CLONE(PauseButton)
  // Shows the pause panel and stops game time: physics, frame-time movement and every timed
  // routine stand still.
  void ButtonPause();
  // Lets time run again and goes to "Menu"; nothing is saved.
  void BackPauseButton();

  // The press is taken only so that the release comes back to this component.
  bool HandlesPointer() const override { return true; }
  void OnPointerDown(const PointerEvent&) override {}
  // On "BG": resumes. On any other object with this component: nothing.
  void OnPointerUp(const PointerEvent& e) override;

  // Hides the pause panel and lets time run again (a release on "BG" does this).
  static void Resume(Engine& engine);
  // The pause panel is shown.
  static bool Paused(Engine& engine);
  // Pauses as a tap on the pause button would now (interstitial offer included): only while the
  // button shows and nothing covers it (the loading cover, the game-end screen, the panel itself).
  // For the app going to the background or coming back, and a page that cannot be seen. Returns
  // whether it paused.
  static bool PauseAsPressed(Engine& engine);
};
