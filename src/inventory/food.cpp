#include "inventory/food.h"

#include <utility>

namespace {

constexpr std::pair<std::string_view, float> kFoodValues[] = {
    {"wheat", 7},  {"apple", 10},      {"egg", 10},        {"melon", 7},
    {"cookie", 7}, {"cake", 20},       {"carrot", 10},     {"chickenCooked", 18},
    {"bread", 15}, {"pumpkinPie", 12}, {"chickenRaw", 12},
};

}  // namespace

float FoodValue(std::string_view name) {
  for (const auto& [food, value] : kFoodValues) {
    if (food == name) return value;
  }
  return 0;
}
