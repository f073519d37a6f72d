#pragma once
// The foods: what the eat button accepts and the health each restores. One table for the eat
// button's visibility and for eating, so the two never disagree.
#include <string_view>

// The health a food restores; 0 for anything that is not food.
float FoodValue(std::string_view name);
inline bool IsFoodName(std::string_view name) {
  return FoodValue(name) > 0;
}
