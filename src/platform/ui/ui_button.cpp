#include "platform/ui/ui_button.h"

#include "platform/objects/engine.h"

namespace {
// Calls a snapshot of the callbacks: one may add or remove callbacks of this button, or destroy it.
void Fire(const std::vector<std::function<void()>>& callbacks) {
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the point.
  const std::vector<std::function<void()>> snapshot = callbacks;
  for (const auto& f : snapshot) {
    if (f) f();
  }
}
}  // namespace

void UiButton::OnEnable() {
  shownAt_ = engine().realTime();
  earlyPress_ = false;
}

void UiButton::OnPointerDown(const PointerEvent&) {
  ++pressCount_;
  earlyPress_ = engine().realTime() - shownAt_ < pressDelay;
  if (Live()) Fire(onDown);
}

void UiButton::OnPointerUp(const PointerEvent&) {
  if (pressCount_ > 0) --pressCount_;
  if (Live()) Fire(onUp);
}

void UiButton::OnPointerEnter(const PointerEvent&) {
  ++hoverCount_;
}

void UiButton::OnPointerExit(const PointerEvent&) {
  if (hoverCount_ > 0) --hoverCount_;
}

void UiButton::Click() {
  if (Live()) Fire(onClick);
}

Color UiButton::CurrentTint() const {
  if (!interactable) return disabledTint;
  if (pressed()) return pressedTint;
  if (hovered()) return hoverTint;
  return normalTint;
}
