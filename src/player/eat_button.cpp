#include "player/eat_button.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/controller.h"
#include "core/layout.h"
#include "inventory/food.h"
#include "inventory/inventory.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/objects/routine.h"
#include "platform/store/number_text.h"
#include "platform/ui/ui_text.h"
#include "player/player.h"

float EatButton::FoodValue(const std::string& name) {
  return ::FoodValue(name);
}

void EatButton::ButtonEat() {
  Controller* c = Controller::Of(engine());
  Player* player = c ? Player::Of(*c) : nullptr;
  Inventory* inv = c ? Inventory::Of(*c) : nullptr;
  if (!REQUIRE(player && inv)) return;

  const int32_t sel = c->state().globalInvSelect;
  const bool inRange = sel >= 0 && static_cast<size_t>(sel) < inv->size();
  const float gain = inRange ? FoodValue(inv->invName[static_cast<size_t>(sel)]) : 0;

  // The bite sounds from the camera, even when the slot turns out empty.
  if (c->state().globalSound) {
    c->PlaySound(Source::Eat, Sound::Eat);
  }

  const float before = player->health;
  player->AddHealth(gain);
  ShowGain(*c, player->health - before);
  // Eating uses the item even at full health.
  inv->MinusItemInInventory(1);
  inv->SetSelectedForButtonUI();
}

// "+N" beside the health bar for a moment: what the bite gave (0 at full health).
void EatButton::ShowGain(Controller& c, float gained) {
  Object* figure = c.player.get();
  Object* bar = figure ? figure->child(layout::figure::kHealthBar) : nullptr;
  Object* label = bar ? bar->child(layout::figure::kHealthGain) : nullptr;
  auto* text = label ? label->GetComponent<UiText>() : nullptr;
  if (!text) return;
  text->text = "+" + FormatInt(static_cast<int32_t>(std::lround(std::max(gained, 0.0f))));
  label->SetActive(true);
  ++shown_;
  // On the controller: the eat button itself hides when the last bite empties the slot (a
  // routine ends with its owner hidden). Both go only with the scene.
  engine().StartRoutine(c, HideGain(label, shown_));
}

Routine EatButton::HideGain(ObjRef label, uint64_t shown) {
  co_await Wait{1.2};
  HideIfLast(label, shown);
}

// A later bite shows its own gain for its own time.
void EatButton::HideIfLast(const ObjRef& label, uint64_t shown) const {
  if (Object* o = label.get(); o && shown == shown_) o->SetActive(false);
}
