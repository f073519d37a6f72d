/*
 * Gives kinds and items their upper-case labels. A kind's label comes from a table by index; an
 * item takes its kind's label only when its code and name agree, and otherwise its own name in
 * capitals.
 */
#include "core/kind_labels.h"

#include <array>
#include <cctype>

namespace {

// In save-code order, one for every kind (the size checks that none is left out).
constexpr std::array<std::string_view, kinds::kCount> kLabels = {
    "GRASS",         "DIRT",           "WOOD",
    "PLANKS",        "LEAVES",         "BREAD",
    "STONE",         "STONE BLOCK",    "BOOKSHELF",
    "CHEST",         "CRAFTING TABLE", "BRICK",
    "COAL",          "COAL BLOCK",     "DIAMOND",
    "DIAMOND BLOCK", "RED FLOWER",     "YELLOW FLOWER",
    "BLUE FLOWER",   "FURNACE",        "BLUE GLASS",
    "GOLD",          "GOLD BLOCK",     "ICE",
    "IRON ORE",      "IRON BLOCK",     "IRON BAR",
    "LADDER",        "MUSHROOM",       "MUSHROOM CAP",
    "MUSHROOM STEM", "PUMPKIN",        "SAND",
    "SAND BLOCK",    "TALL GRASS",     "TNT",
    "TREE SAPLING",  "WHEAT",          "DOOR",
    "LAVA",          "WATER",          "WOOD FENCE",
    "WOOD FENCE",    "STONE FENCE",    "STONE FENCE",
    "FLINT",         "GLASS",          "YELLOW GLASS",
    "COOKIE",        "CAKE",           "CARROT",
    "RAW CHICKEN",   "COOKED CHICKEN", "GUNPOWDER",
    "EGG",           "PUMPKIN PIE",    "MELON",
    "FEATHER",       "APPLE",          "BED",
    "PISTON",
};

}  // namespace

// The view is of a literal, so it outlives the call. Two fence labels occur twice, so a label does
// not identify a kind.
std::string_view KindLabel(Kind k) {
  return kLabels[Index(k)];
}

std::string ItemLabel(int32_t index, std::string_view itemName) {
  // `k` is tested first, since a code may have no kind to name.
  if (const std::optional<Kind> k = KindOfCode(index); k && ItemName(*k) == itemName)
    return std::string(KindLabel(*k));
  std::string out(itemName);
  // toupper is undefined for a negative char, hence the unsigned cast.
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}
