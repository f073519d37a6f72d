#pragma once
// A recipe, on its icon in the crafting or furnace panel: pressing the icon makes the product from
// the player's inventory; hovering it shows the recipe tooltip with the ingredients.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/objects/component.h"
#include "platform/objects/math_types.h"

class Controller;

class CraftInventoryInfo : public Component {
 public:
  COMPONENT_CLONE(CraftInventoryInfo)
  std::vector<std::string> requirementsName;
  std::vector<int32_t> requirementsValue;
  std::vector<int32_t> requirementsIndex;  // per ingredient, where its tooltip picture comes from
  std::string createName;
  int32_t createSize = 0;
  int32_t createIndex = 0;
  bool over = false;  // a pointer is over the icon

  // Makes the product once and redraws the crafting (CraftButton) or furnace panel.
  void CraftButton();
  void FurnaceButton();

  bool HandlesHover() const override { return true; }
  void OnPointerEnter(const PointerEvent& e) override;
  void OnPointerExit(const PointerEvent& e) override;
  // A panel closed under the pointer sends no exit: the tooltip goes with it.
  void OnDisable() override;

 private:
  void Make(bool loadCrafting);
  // Fills the tooltip with this recipe's ingredients and lays it out for the pointer there.
  void ShowTooltip(Vec2 pointer);
  void HideTooltip();
};
