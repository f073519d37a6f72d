#pragma once
// A UI button. It takes pointer presses (Ui sends the release back to it); onClick fires when the
// pointer is released over the same button that took the press, as in common UI toolkits, and
// onDown / onUp at the press and the release wherever it happens. A button that is not
// interactable still stops the pointer but fires nothing.
//
// A button may ignore the presses of its first moments on screen (pressDelay): a tap meant for
// what lay there before it came does nothing, neither at the press nor at its release.
//
// The tint (normal, hover, pressed, disabled) multiplies the colour of the UiImage on the same
// object when drawn, so the game's own colour of that image stays as the game set it.
//
// Copies share the callbacks: a callback of a template that captures the template's objects
// still points at them in every copy, so bind callbacks to copies after Instantiate, or capture
// weak handles resolved by name.
#include <functional>
#include <vector>

#include "platform/objects/component.h"
#include "platform/objects/math_types.h"

class UiButton : public Component {
 public:
  COMPONENT_CLONE(UiButton)
  UiButton() = default;
  // A copy has the settings and callbacks, not the pointers holding or hovering the original.
  UiButton(const UiButton& o)
      : Component(o),
        onClick(o.onClick),
        onDown(o.onDown),
        onUp(o.onUp),
        interactable(o.interactable),
        pressDelay(o.pressDelay),
        normalTint(o.normalTint),
        hoverTint(o.hoverTint),
        pressedTint(o.pressedTint),
        disabledTint(o.disabledTint) {}

  std::vector<std::function<void()>> onClick;
  std::vector<std::function<void()>> onDown;
  std::vector<std::function<void()>> onUp;
  bool interactable = true;
  // Seconds of real time after the button is shown in which a press fires nothing.
  double pressDelay = 0;
  Color normalTint{1, 1, 1, 1};
  Color hoverTint{0.92f, 0.92f, 0.92f, 1};
  Color pressedTint{0.75f, 0.75f, 0.75f, 1};
  Color disabledTint{0.6f, 0.6f, 0.6f, 0.6f};

  void OnEnable() override;
  bool HandlesPointer() const override { return true; }
  bool HandlesHover() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerEnter(const PointerEvent& e) override;
  void OnPointerExit(const PointerEvent& e) override;
  // Fires onClick when interactable (Ui calls it after a release over the pressing button).
  void Click();

  bool pressed() const { return pressCount_ > 0; }
  bool hovered() const { return hoverCount_ > 0; }
  Color CurrentTint() const;

 private:
  bool Live() const { return interactable && !earlyPress_; }
  int pressCount_ = 0;  // pointers holding this button (two fingers may)
  int hoverCount_ = 0;
  double shownAt_ = 0;       // real time
  bool earlyPress_ = false;  // the last press came within pressDelay of the button showing
};
