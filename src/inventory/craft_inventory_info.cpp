#include "inventory/craft_inventory_info.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/controller.h"
#include "core/finds.h"
#include "core/kind_labels.h"
#include "core/layout.h"
#include "core/recipe_tooltip.h"
#include "inventory/inventory.h"
#include "platform/objects/engine.h"
#include "platform/objects/input.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/render/sprite_renderer.h"

namespace {

// The block template drawn for coal is the ore in the rock; the tooltip shows the lump instead.
constexpr int32_t kCoalOreTemplate = 12;

// Gives null for a missing object, a missing renderer and an unset sprite alike, so that
// IngredientPicture can fall back on its next source.
const Sprite* SpriteOf(const Object* o) {
  const auto* art = o ? o->GetComponent<SpriteRenderer>() : nullptr;
  return art && art->sprite() ? &art->sprite() : nullptr;
}

// An ingredient's tooltip picture: its block template's sprite when it has one, else its item
// template's.
Sprite IngredientPicture(const Controller& c, int32_t index) {
  // A negative index must stop here: the cast to size_t would turn it into a huge child number.
  if (index < 0) return {};
  const auto i = static_cast<size_t>(index);
  const Object* blocks = c.blocksOri.get();
  if (const Sprite* s = blocks && index != kCoalOreTemplate ? SpriteOf(blocks->child(i)) : nullptr)
    return *s;
  const Object* items = c.itemsOri.get();
  const Sprite* s = items ? SpriteOf(items->child(i)) : nullptr;
  return s ? *s : Sprite{};
}

}  // namespace

void CraftInventoryInfo::CraftButton() {
  Make(true);
}

void CraftInventoryInfo::FurnaceButton() {
  Make(false);
}

void CraftInventoryInfo::Make(bool loadCrafting) {
  Controller* c = Controller::Of(engine());
  Inventory* inv = c ? Inventory::Of(*c) : nullptr;
  if (!REQUIRE(inv)) return;
  if (inv->CheckCraftItemsInInventory(requirementsName, requirementsValue) <= 0) return;
  // The product goes in first, so it needs its own place even when paying would free one.
  if (inv->InputItemInInventory(createName, createSize, createIndex)) {
    inv->MinusItemsInInventory(requirementsName, requirementsValue, loadCrafting);
    // A click leaves the mouse over the icon (a lifted finger leaves it): the counts change.
    if (over && c->tutorialOver.get() == &object() && c->tutorialPointer < 0)
      ShowTooltip(engine().input().mousePosition());
  } else {
    c->PushNotification("YOU DON'T HAVE FREE SPACE IN INVENTORY", 28);
  }
}

void CraftInventoryInfo::OnPointerEnter(const PointerEvent& e) {
  over = true;
  Controller* c = Controller::Of(engine());
  Object* tip = c ? c->tutorialCraft.get() : nullptr;
  if (!REQUIRE(tip && tip->childCount() > layout::recipe_tooltip::kFirstRow)) return;
  c->tutorialOver = &object();
  c->tutorialPointer = e.pointerId;
  ShowTooltip({e.x, e.y});
}

// The rows say what the player holds now: after a craft under the pointer they are read again.
void CraftInventoryInfo::ShowTooltip(Vec2 pointer) {
  Controller* c = Controller::Of(engine());
  Object* tip = c ? c->tutorialCraft.get() : nullptr;
  const Inventory* inv = c ? Inventory::Of(*c) : nullptr;
  if (!tip) return;
  const size_t ingredients =
      std::min({requirementsName.size(), requirementsValue.size(), requirementsIndex.size()});
  std::vector<TooltipRow> rows;
  for (size_t k = 0; k < ingredients; ++k) {
    const std::optional<Kind> kind = KindOfCode(requirementsIndex[k]);
    rows.push_back({IngredientPicture(*c, requirementsIndex[k]),
                    ItemLabel(requirementsIndex[k], requirementsName[k]),
                    inv ? inv->CountSingleItem(requirementsName[k]) : 0, requirementsValue[k],
                    kind ? WhereFound(*kind) : std::string()});
  }
  FillRecipeTooltip(*tip, rows);
  PlaceRecipeTooltip(*c, pointer);
  tip->SetActive(true);
}

void CraftInventoryInfo::OnPointerExit(const PointerEvent&) {
  HideTooltip();
}

void CraftInventoryInfo::OnDisable() {
  // Only a hovered icon has a tooltip to take down when its panel closes.
  if (over) HideTooltip();
}

void CraftInventoryInfo::HideTooltip() {
  over = false;
  Controller* c = Controller::Of(engine());
  // Another pointer may have moved the tooltip to another recipe meanwhile: that one keeps it.
  if (!c || (c->tutorialOver && c->tutorialOver.get() != &object())) return;
  if (Object* tip = c->tutorialCraft.get()) tip->SetActive(false);
  c->tutorialOver = nullptr;
}
