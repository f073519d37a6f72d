#include "inventory/craft_inventory_info.h"

#include <algorithm>

#include "core/controller.h"
#include "core/layout.h"
#include "inventory/inventory.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/number_text.h"
#include "platform/ui/ui_text.h"

namespace {

// The block template drawn for coal is the ore in the rock; the tooltip shows the lump instead.
constexpr int32_t kCoalOreTemplate = 12;

const Sprite* SpriteOf(const Object* o) {
  const auto* art = o ? o->GetComponent<SpriteRenderer>() : nullptr;
  return art && art->sprite() ? &art->sprite() : nullptr;
}

// An ingredient's tooltip picture: its block template's sprite when it has one, else its item
// template's.
Sprite IngredientPicture(const Controller& c, int32_t index) {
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
  } else {
    c->PushNotification("YOU DON'T HAVE FREE SPACE IN INVENTORY", 28);
  }
}

void CraftInventoryInfo::OnPointerEnter(const PointerEvent& e) {
  over = true;
  Controller* c = Controller::Of(engine());
  Object* tip = c ? c->tutorialCraft.get() : nullptr;
  if (!REQUIRE(tip && tip->childCount() > layout::recipe_tooltip::kFirstRow)) return;
  const size_t ingredients = std::min(requirementsValue.size(), requirementsIndex.size());
  for (size_t k = 0; k + layout::recipe_tooltip::kFirstRow < tip->childCount(); ++k) {
    Object* row = tip->child(k + layout::recipe_tooltip::kFirstRow);
    const bool used = k < ingredients;
    row->SetActive(used);
    if (!used) continue;
    if (auto* art = row->GetComponent<SpriteRenderer>())
      art->SetSprite(IngredientPicture(*c, requirementsIndex[k]));
    if (Object* label = row->child(layout::recipe_tooltip::kRowText)) {
      if (auto* text = label->GetComponent<UiText>()) text->text = FormatInt(requirementsValue[k]);
    }
  }
  const float extra = static_cast<float>(std::max<size_t>(ingredients, 1) - 1);
  tip->child(layout::recipe_tooltip::kBackground)
      ->SetLocalScale({extra * 0.625f + 0.75f, 0.75f, 0});
  const Vec2 w = engine().ScreenToWorld({e.x, e.y});
  tip->SetPosition({w.x, w.y, 0});
  tip->SetActive(true);
  c->tutorialOver = &object();
  c->tutorialPointer = e.pointerId;
}

void CraftInventoryInfo::OnPointerExit(const PointerEvent&) {
  HideTooltip();
}

void CraftInventoryInfo::OnDisable() {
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
