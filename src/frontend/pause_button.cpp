/*
 * Pauses and resumes by pairing the pause panel's visibility with the engine's time scale. The
 * panel's active flag is what Paused reads, so the two have to change together. Other code enters
 * through the static methods, which find the panel through the controller.
 */
#include "frontend/pause_button.h"

#include "ads/admob.h"
#include "core/controller.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/ui/ui.h"

void PauseButton::ButtonPause() {
  if (Admob* ads = Admob::Find(engine())) ads->ShowInterstitial();
  Controller* c = Controller::Of(engine());
  Object* panel = c ? c->pauseUI.get() : nullptr;
  if (!REQUIRE(panel)) return;
  panel->SetActive(true);
  engine().SetTimeScale(0);
}

void PauseButton::BackPauseButton() {
  // Undoes the zero scale ButtonPause set, before the scene changes.
  engine().SetTimeScale(1);
  engine().LoadScene("Menu");
}

void PauseButton::OnPointerUp(const PointerEvent&) {
  if (object().name == "BG") Resume(engine());
}

void PauseButton::Resume(Engine& engine) {
  Controller* c = Controller::Of(engine);
  if (Object* panel = c ? c->pauseUI.get() : nullptr) panel->SetActive(false);
  // Time restarts even when no panel was found, so a missing panel cannot leave the game frozen.
  engine.SetTimeScale(1);
}

bool PauseButton::Paused(Engine& engine) {
  const Controller* c = Controller::Of(engine);
  const Object* panel = c ? c->pauseUI.get() : nullptr;
  return panel && panel->activeSelf();
}

bool PauseButton::PauseAsPressed(Engine& engine) {
  if (Paused(engine)) return false;
  Ui& ui = engine.ui();
  Object* button = ui.FindByName("PauseButton");
  if (!button || !button->activeInHierarchy()) return false;
  // What a tap at its centre would meet: the button or one of its parts.
  for (Object* o = ui.ObjectAt(ui.ScreenCenterOf(*button)); o; o = o->parent()) {
    // The hit may be a child of the button, so the climb goes on until the button itself turns up.
    if (o != button) continue;
    auto* pause = button->GetComponent<PauseButton>();
    if (!pause) return false;
    pause->ButtonPause();
    return true;
  }
  return false;
}
