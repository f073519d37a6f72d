/*
 * Finds a food's value by comparing the name with the item name of each table entry in turn.
 */
#include "inventory/food.h"

#include <utility>

#include "core/kinds.h"

namespace {

// Values must stay above 0, because IsFoodName reads 0 as not a food.
constexpr std::pair<Kind, float> kFoodValues[] = {
    {Kind::Wheat, 7},  {Kind::Apple, 10},      {Kind::Egg, 10},        {Kind::Melon, 7},
    {Kind::Cookie, 7}, {Kind::Cake, 20},       {Kind::Carrot, 10},     {Kind::ChickenCooked, 18},
    {Kind::Bread, 15}, {Kind::PumpkinPie, 12}, {Kind::ChickenRaw, 12},
};

}  // namespace

float FoodValue(std::string_view name) {
  for (const auto& [food, value] : kFoodValues) {
    if (ItemName(food) == name) return value;
  }
  return 0;
}
