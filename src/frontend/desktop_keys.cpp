/*
 * Polls keys, the wheel and a gamepad's Start once a frame and turns them into the calls the
 * on-screen buttons make. Escape and Start are settled first and end the frame's handling. The
 * others look their button up by name and pass a hit test at its centre before acting, so the UI's
 * present state decides whether a key counts.
 */
#include "frontend/desktop_keys.h"

#include <array>
#include <string>

#include "core/controller.h"
#include "editing/touch_control.h"
#include "frontend/more_button.h"
#include "frontend/pause_button.h"
#include "platform/objects/engine.h"
#include "platform/objects/input.h"
#include "platform/objects/object.h"
#include "platform/store/number_text.h"
#include "platform/ui/ui.h"

namespace {

// Position i stands for the object "InvSlot" + i, so Num1 selects InvSlot0. The array's size is
// also the range the wheel wraps over.
constexpr std::array<Key, 6> kSlotKeys = {Key::Num1, Key::Num2, Key::Num3,
                                          Key::Num4, Key::Num5, Key::Num6};

}  // namespace

Object* DesktopKeys::Reachable(const char* name) const {
  Ui& ui = engine().ui();
  Object* button = ui.FindByName(name);
  if (!button || !button->activeInHierarchy()) return nullptr;
  // What a tap at its centre would meet: the button or one of its parts (icon, label).
  for (Object* o = ui.ObjectAt(ui.ScreenCenterOf(*button)); o; o = o->parent()) {
    if (o == button) return button;
  }
  // The climb ran out of parents without meeting the button, so something else lies over its
  // centre or nothing was hit.
  return nullptr;
}

bool DesktopKeys::CloseMenuPanel() const {
  Controller* c = Controller::Of(engine());
  if (!c) return false;
  for (const ObjRef* panel : {&c->settingsUI, &c->skinUI}) {
    if (Object* shown = panel->get(); shown && shown->activeSelf()) {
      shown->SetActive(false);  // as its exit button does
      return true;
    }
  }
  return false;
}

void DesktopKeys::Update() {
  const Input& in = engine().input();
  // In the menu, Escape closes the settings or the skin panel.
  if (in.GetKeyDown(Key::Escape) && CloseMenuPanel()) return;
  // Escape gets here only when no menu panel was there to close.
  if (in.GetKeyDown(Key::Escape) || in.gamepadStartDown()) {
    if (PauseButton::Paused(engine())) {
      PauseButton::Resume(engine());
    } else {
      PauseButton::PauseAsPressed(engine());
    }
    return;  // the panel just shown or hidden decides what the other keys reach next frame
  }
  if (in.GetKeyDown(Key::E)) {
    if (Object* button = Reachable("MoreItemButton")) {
      if (auto* more = button->GetComponent<MoreButton>()) more->ButtonMore();
    }
  }
  for (size_t i = 0; i < kSlotKeys.size(); ++i) {
    if (in.GetKeyDown(kSlotKeys[i])) SelectShortBarSlot(i);
  }
  Controller* c = Controller::Of(engine());
  if (const int turn = in.wheel(); turn != 0 && c && engine().sceneName() == "Level") {
    constexpr auto kSlots = static_cast<int>(kSlotKeys.size());
    // A C++ remainder keeps the dividend's sign, hence the second round: from slot 0 with turn -1,
    // -1 % 6 is -1, plus 6 is 5. From slot 5 with turn 1, 6 % 6 gives 0.
    const int to = ((c->state().globalInvSelect + turn) % kSlots + kSlots) % kSlots;
    SelectShortBarSlot(static_cast<size_t>(to));
  }
}

void DesktopKeys::SelectShortBarSlot(size_t i) const {
  const std::string name = "InvSlot" + FormatInt(static_cast<int32_t>(i));
  Object* slot = Reachable(name.c_str());
  Object* dispatcher = engine().FindByName("TouchControl");
  auto* touch = dispatcher ? dispatcher->GetComponent<TouchControl>() : nullptr;
  if (slot && touch) touch->SelectSlot(*slot);
}
