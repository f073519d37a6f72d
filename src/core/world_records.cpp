/*
 * Derives a record's code and form from an object's name: RecordKindOf finds the kind, and FormOf
 * tells which extra field that kind carries.
 */
#include "core/world_records.h"

RecordForm FormOf(Kind kind) {
  switch (kind) {
    case Kind::Wood:
    case Kind::Mushroom2Block:
      return RecordForm::Passable;
    case Kind::Wheat:
    case Kind::Carrot:
    case Kind::Melon:
      return RecordForm::Ripe;
    case Kind::Bed:
      return RecordForm::Facing;
    case Kind::Chest:
      return RecordForm::Chest;
    // A kind not named above counts as plain, so a new one with a fourth field needs its own case.
    default:
      return RecordForm::Plain;
  }
}

RecordKind RecordKindOf(std::string_view name) {
  if (name == kinds::kChickenClone) return {kinds::kChickenCode, RecordForm::Plain};
  const std::optional<Kind> kind = KindOfCloneName(name);
  // Connectors are rebuilt from their posts.
  if (!kind || !HasBlock(*kind) || IsFenceConnector(*kind)) {
    return {kinds::kSkippedCode, RecordForm::Plain};
  }
  return {Code(*kind), FormOf(*kind)};
}
