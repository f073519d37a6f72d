/*
 * Passes the drop on to the inventory found through the controller; without a controller both
 * pointers stay null and nothing is dropped.
 */
#include "player/drop_button.h"

#include "core/controller.h"
#include "inventory/inventory.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "player/player.h"

void DropButton::ButtonDrop() {
  Controller* c = Controller::Of(engine());
  Player* player = c ? Player::Of(*c) : nullptr;
  Inventory* inv = c ? Inventory::Of(*c) : nullptr;
  if (REQUIRE(player && inv) && !player->sleep) inv->DropItem();
}
