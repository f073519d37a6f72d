#include "core/world_records.h"

#include <array>
#include <string>

namespace {

// Kind names by save code (= item index); empty where no world object exists.
constexpr std::array<std::string_view, 61> kKinds = {"grass",
                                                     "dirt",
                                                     "wood",
                                                     "wood2",
                                                     "leaves",
                                                     "",
                                                     "stone",
                                                     "stoneBlock",
                                                     "bookshelf",
                                                     "chest",
                                                     "craftingTable",
                                                     "brick",
                                                     "coal",
                                                     "coalBlock",
                                                     "diamond",
                                                     "diamondBlock",
                                                     "flower1",
                                                     "flower2",
                                                     "flower3",
                                                     "furnace",
                                                     "glassBlue",
                                                     "gold",
                                                     "goldBlock",
                                                     "ice",
                                                     "iron",
                                                     "ironBlock",
                                                     "ironBar",
                                                     "ladder",
                                                     "mushroom",
                                                     "mushroom1Block",
                                                     "mushroom2Block",
                                                     "pumpkin",
                                                     "sand",
                                                     "sandBlock",
                                                     "tallgrass",
                                                     "tnt",
                                                     "treeBranch",
                                                     "wheat",
                                                     "door",
                                                     "lava",
                                                     "water",
                                                     "woodFence",
                                                     "",
                                                     "stoneFence",
                                                     "",
                                                     "",
                                                     "glassWhite",
                                                     "glassYellow",
                                                     "",
                                                     "cake",
                                                     "carrot",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "melon",
                                                     "",
                                                     "",
                                                     "bed",
                                                     "piston"};

RecordForm FormOf(int32_t code) {
  switch (code) {
    case 2:
    case 30:
      return RecordForm::Passable;
    case 37:
    case 50:
    case 56:
      return RecordForm::Ripe;
    case 59:
      return RecordForm::Facing;
    case 9:
      return RecordForm::Chest;
    default:
      return RecordForm::Plain;
  }
}

constexpr std::string_view kClone = "(Clone)";

}  // namespace

RecordKind RecordKindOf(std::string_view name) {
  if (name.size() <= kClone.size() || name.substr(name.size() - kClone.size()) != kClone) {
    return {-10, RecordForm::Plain};
  }
  const std::string_view kind = name.substr(0, name.size() - kClone.size());
  if (kind == "chicken") return {-1, RecordForm::Plain};
  for (size_t i = 0; i < kKinds.size(); ++i) {
    if (!kKinds[i].empty() && kKinds[i] == kind) {
      const auto code = static_cast<int32_t>(i);
      return {code, FormOf(code)};
    }
  }
  return {-10, RecordForm::Plain};
}

std::string_view WorldNameOf(int32_t code) {
  if (code < 0 || static_cast<size_t>(code) >= kKinds.size()) return {};
  return kKinds[static_cast<size_t>(code)];
}
