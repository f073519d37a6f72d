#include "frontend/pause_button.h"

#include "ads/admob.h"
#include "core/controller.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"

void PauseButton::ButtonPause() {
  if (Admob* ads = Admob::Find(engine())) ads->ShowInterstitial();
  Controller* c = Controller::Of(engine());
  Object* panel = c ? c->pauseUI.get() : nullptr;
  if (!REQUIRE(panel)) return;
  panel->SetActive(true);
  engine().SetTimeScale(0);
}

void PauseButton::BackPauseButton() {
  engine().SetTimeScale(1);
  engine().LoadScene("Menu");
}

void PauseButton::OnPointerUp(const PointerEvent&) {
  if (object().name == "BG") Resume(engine());
}

void PauseButton::Resume(Engine& engine) {
  Controller* c = Controller::Of(engine);
  if (Object* panel = c ? c->pauseUI.get() : nullptr) panel->SetActive(false);
  engine.SetTimeScale(1);
}

bool PauseButton::Paused(Engine& engine) {
  const Controller* c = Controller::Of(engine);
  const Object* panel = c ? c->pauseUI.get() : nullptr;
  return panel && panel->activeSelf();
}
