#include "player/eat_button.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/controller.h"
#include "inventory/food.h"
#include "inventory/inventory.h"
#include "platform/object.h"
#include "platform/require.h"
#include "player/player.h"

float EatButton::FoodValue(const std::string& name) {
  return ::FoodValue(name);
}

void EatButton::ButtonEat() {
  Controller* c = Controller::Of(engine());
  Player* player = c ? c->playerComponent() : nullptr;
  Inventory* inv = c ? c->playerInventory() : nullptr;
  if (!REQUIRE(player && inv)) return;

  const int32_t sel = Controller::globalInvSelect;
  const bool inRange = sel >= 0 && static_cast<size_t>(sel) < inv->size();
  const float gain = inRange ? FoodValue(inv->invName[static_cast<size_t>(sel)]) : 0;

  // The bite sounds from the camera, even when the slot turns out empty.
  if (Controller::globalSound) {
    c->PlaySound(Source::Eat, Sound::Eat);
  }

  player->health = std::min(player->health + gain, 100.0f);
  player->CalculateHealth();
  // Eating uses the item even at full health.
  inv->MinusItemInInventory(1);
  inv->SetSelectedForButtonUI();
}
