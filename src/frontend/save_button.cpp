/*
 * Passes a manual save to the controller, unless the game has already finished.
 */
#include "frontend/save_button.h"

#include "core/controller.h"
#include "platform/objects/engine.h"
#include "platform/objects/require.h"

void SaveButton::ButtonSave() {
  Controller* c = Controller::Of(engine());
  if (!REQUIRE(c) || c->state().globalFinish) return;
  c->SaveGame(/*announce=*/true);
}
