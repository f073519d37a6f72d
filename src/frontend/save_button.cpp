/*
 * Hands a press to the controller's SaveGame with the announcement on, unless globalFinish is set.
 */
#include "frontend/save_button.h"

#include "core/controller.h"
#include "platform/engine.h"
#include "platform/require.h"

void SaveButton::ButtonSave() {
  if (Controller::globalFinish) return;
  Controller* c = Controller::Of(engine());
  if (!REQUIRE(c)) return;
  c->SaveGame(/*announce=*/true);
}
