#pragma once
// Every kind of the catalogue by name, with its save code. The code is the kind's place in both
// lists of content/catalogue.json ("blocks" and "items") and is what saved games store; the content
// loader checks the catalogue against this list, so moving, renaming or dropping an entry stops
// the start instead of silently changing a rule.
//
// Names: the block template ("wheat", or "breadNULL" for kinds without a block), the item name
// kept in inventory slots ("wheat", "bread"), the item template ("wheatItem") and the name of a
// block's copy in the world ("wheat(Clone)").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// X(name, save code, block template, item)
#define BLOCKYARD_KINDS(X)                                   \
  X(Grass, 0, "grass", "grass")                              \
  X(Dirt, 1, "dirt", "dirt")                                 \
  X(Wood, 2, "wood", "wood")                                 \
  X(Wood2, 3, "wood2", "wood2")                              \
  X(Leaves, 4, "leaves", "leaves")                           \
  X(Bread, 5, "breadNULL", "bread")                          \
  X(Stone, 6, "stone", "stone")                              \
  X(StoneBlock, 7, "stoneBlock", "stoneBlock")               \
  X(Bookshelf, 8, "bookshelf", "bookshelf")                  \
  X(Chest, 9, "chest", "chest")                              \
  X(CraftingTable, 10, "craftingTable", "craftingTable")     \
  X(Brick, 11, "brick", "brick")                             \
  X(Coal, 12, "coal", "coal")                                \
  X(CoalBlock, 13, "coalBlock", "coalBlock")                 \
  X(Diamond, 14, "diamond", "diamond")                       \
  X(DiamondBlock, 15, "diamondBlock", "diamondBlock")        \
  X(Flower1, 16, "flower1", "flower1")                       \
  X(Flower2, 17, "flower2", "flower2")                       \
  X(Flower3, 18, "flower3", "flower3")                       \
  X(Furnace, 19, "furnace", "furnace")                       \
  X(GlassBlue, 20, "glassBlue", "glassBlue")                 \
  X(Gold, 21, "gold", "gold")                                \
  X(GoldBlock, 22, "goldBlock", "goldBlock")                 \
  X(Ice, 23, "ice", "ice")                                   \
  X(Iron, 24, "iron", "iron")                                \
  X(IronBlock, 25, "ironBlock", "ironBlock")                 \
  X(IronBar, 26, "ironBar", "ironBar")                       \
  X(Ladder, 27, "ladder", "ladder")                          \
  X(Mushroom, 28, "mushroom", "mushroom")                    \
  X(Mushroom1Block, 29, "mushroom1Block", "mushroom1Block")  \
  X(Mushroom2Block, 30, "mushroom2Block", "mushroom2Block")  \
  X(Pumpkin, 31, "pumpkin", "pumpkin")                       \
  X(Sand, 32, "sand", "sand")                                \
  X(SandBlock, 33, "sandBlock", "sandBlock")                 \
  X(Tallgrass, 34, "tallgrass", "tallgrass")                 \
  X(Tnt, 35, "tnt", "tnt")                                   \
  X(TreeBranch, 36, "treeBranch", "treeBranch")              \
  X(Wheat, 37, "wheat", "wheat")                             \
  X(Door, 38, "door", "door")                                \
  X(Lava, 39, "lava", "lava")                                \
  X(Water, 40, "water", "water")                             \
  X(WoodFence, 41, "woodFence", "woodFence")                 \
  X(WoodFence2, 42, "woodFence2", "woodFence2")              \
  X(StoneFence, 43, "stoneFence", "stoneFence")              \
  X(StoneFence2, 44, "stoneFence2", "stoneFence2")           \
  X(Flint, 45, "flintNULL", "flint")                         \
  X(GlassWhite, 46, "glassWhite", "glassWhite")              \
  X(GlassYellow, 47, "glassYellow", "glassYellow")           \
  X(Cookie, 48, "cookieNULL", "cookie")                      \
  X(Cake, 49, "cake", "cake")                                \
  X(Carrot, 50, "carrot", "carrot")                          \
  X(ChickenRaw, 51, "chickenRawNULL", "chickenRaw")          \
  X(ChickenCooked, 52, "chickenCookedNULL", "chickenCooked") \
  X(Gunpowder, 53, "gunpowderNULL", "gunpowder")             \
  X(Egg, 54, "eggNULL", "egg")                               \
  X(PumpkinPie, 55, "pumpkinPieNULL", "pumpkinPie")          \
  X(Melon, 56, "melon", "melon")                             \
  X(Feather, 57, "featherNULL", "feather")                   \
  X(Apple, 58, "appleNULL", "apple")                         \
  X(Bed, 59, "bed", "bed")                                   \
  X(Piston, 60, "piston", "piston")

enum class Kind : int32_t {
#define BLOCKYARD_KIND_ENUM(id, code, block, item) id = (code),
  BLOCKYARD_KINDS(BLOCKYARD_KIND_ENUM)
#undef BLOCKYARD_KIND_ENUM
};

namespace kinds {

struct Names {
  Kind kind;
  std::string_view id;            // the name in code ("Wheat")
  std::string_view block;         // block template in blocksOri
  std::string_view item;          // inventory name
  std::string_view clone;         // the block's copy in the world
  std::string_view itemTemplate;  // item template in itemsOri
};

inline constexpr Names kAll[] = {
#define BLOCKYARD_KIND_NAMES(id, code, block, item) \
  {Kind::id, #id, block, item, block "(Clone)", item "Item"},
    BLOCKYARD_KINDS(BLOCKYARD_KIND_NAMES)
#undef BLOCKYARD_KIND_NAMES
};

inline constexpr size_t kCount = sizeof(kAll) / sizeof(kAll[0]);

// The codes run 0, 1, 2, ... in list order: a kind's code is its place in the catalogue.
constexpr bool CodesAreTheirPlaces() {
  for (size_t i = 0; i < kCount; ++i)
    if (static_cast<size_t>(kAll[i].kind) != i) return false;
  return true;
}
static_assert(CodesAreTheirPlaces());

// The creature kind: the only template of animalsFolder, saved with code -1.
inline constexpr size_t kChickenTemplate = 0;  // its place among the creature templates
inline constexpr std::string_view kChickenName = "chicken";
inline constexpr std::string_view kChickenClone = "chicken(Clone)";
inline constexpr int32_t kChickenCode = -1;
// The code of a saved record that the loader skips (a fence connector, an unknown object).
inline constexpr int32_t kSkippedCode = -10;
// The physics layer of loose items (copies of the item templates). It does not collide with
// itself: items lying in a heap each touch the ground only, not every other item.
inline constexpr int kItemLayer = 8;
// The physics layer of creatures. Loose items and the figure pass through them: a laid egg falls
// to the ground under its chicken, the figure never stands on a chicken, and what lies under one
// stays within its reach.
inline constexpr int kCreatureLayer = 9;
// The figure's layers: its body, and its feet (which the default query mask leaves out).
inline constexpr int kFigureLayer = 10;
inline constexpr int kFeetLayer = 2;

}  // namespace kinds

constexpr int32_t Code(Kind k) {
  return static_cast<int32_t>(k);
}
constexpr size_t Index(Kind k) {
  return static_cast<size_t>(k);
}
constexpr std::string_view BlockName(Kind k) {
  return kinds::kAll[Index(k)].block;
}
constexpr std::string_view ItemName(Kind k) {
  return kinds::kAll[Index(k)].item;
}
constexpr std::string_view CloneName(Kind k) {
  return kinds::kAll[Index(k)].clone;
}
constexpr std::string_view ItemTemplateName(Kind k) {
  return kinds::kAll[Index(k)].itemTemplate;
}

// Kinds whose block template ends in "NULL" exist only as items: nothing of theirs is in the world.
constexpr bool HasBlock(Kind k) {
  const std::string_view b = BlockName(k);
  return !(b.size() >= 4 && b.substr(b.size() - 4) == "NULL");
}

// The kind of a save code or item index; none outside 0 … 60.
constexpr std::optional<Kind> KindOfCode(int32_t code) {
  if (code < 0 || static_cast<size_t>(code) >= kinds::kCount) return std::nullopt;
  return static_cast<Kind>(code);
}
// The kind whose copy in the world has this name ("wheat(Clone)"); none for anything else.
std::optional<Kind> KindOfCloneName(std::string_view objectName);
// Whether the object is a copy of that kind's block.
inline bool IsCopyOf(std::string_view objectName, Kind k) {
  return objectName == CloneName(k);
}

// Fences: a post of each fence kind is joined to a neighbouring post by the connector kind.
constexpr bool IsFencePost(Kind k) {
  return k == Kind::WoodFence || k == Kind::StoneFence;
}
constexpr bool IsFenceConnector(Kind k) {
  return k == Kind::WoodFence2 || k == Kind::StoneFence2;
}
constexpr Kind ConnectorOf(Kind post) {
  return post == Kind::WoodFence ? Kind::WoodFence2 : Kind::StoneFence2;
}
