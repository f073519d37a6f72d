/*
 * Passes the drop button's press to the player's inventory, which throws one item of the selected
 * stack, unless the figure is asleep.
 */
#include "inventory/drop_button.h"

#include "core/controller.h"
#include "inventory/inventory.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "player/player.h"

void DropButton::ButtonDrop() {
  Controller* c = Controller::Of(engine());
  Player* player = c ? c->playerComponent() : nullptr;
  Inventory* inv = c ? c->playerInventory() : nullptr;
  if (REQUIRE(player && inv) && !player->sleep) inv->DropItem();
}
