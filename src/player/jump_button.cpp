/*
 * Forwards the press, not the release, to the controller's player; with no player found, nothing
 * jumps.
 */
#include "player/jump_button.h"

#include "core/controller.h"
#include "platform/objects/engine.h"
#include "platform/objects/require.h"
#include "player/player.h"

void JumpButton::OnPointerDown(const PointerEvent&) {
  Controller* c = Controller::Of(engine());
  if (Player* player = c ? Player::Of(*c) : nullptr; REQUIRE(player)) player->Jump();
}
