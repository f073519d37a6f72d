#include "inventory/drop_button.h"

#include "core/controller.h"
#include "inventory/inventory.h"
#include "platform/object.h"
#include "player/player.h"

void DropButton::ButtonDrop() {
  Controller* c = Controller::Of(engine());
  Object* p = c ? c->player.get() : nullptr;
  Player* player = p ? p->GetComponent<Player>() : nullptr;
  Inventory* inv = p ? p->GetComponent<Inventory>() : nullptr;
  if (player && inv && !player->sleep) inv->DropItem();
}
