// What the player reads for each kind: every kind has a label in capitals, the item indices of
// recipes find theirs, and a name the catalogue does not pair with the index reads as itself.
#include "core/kind_labels.h"

#include <gtest/gtest.h>

#include <string>

TEST(KindLabels, EveryKindHasACapitalLabel) {
  for (const kinds::Names& n : kinds::kAll) {
    const std::string_view label = KindLabel(n.kind);
    EXPECT_FALSE(label.empty()) << n.id;
    for (char ch : label) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || ch == ' ') << n.id;
  }
}

TEST(KindLabels, AnItemIndexReadsAsItsKindAndAnythingElseAsItsName) {
  const struct {
    int32_t index;
    const char* name;
    const char* label;
  } cases[] = {
      {3, "wood2", "PLANKS"},     {26, "ironBar", "IRON BAR"}, {45, "flint", "FLINT"},
      {6, "wood2", "WOOD2"},       // an index that is not the name's: the name
      {99, "mystery", "MYSTERY"},  // no such kind
      {-1, "stone", "STONE"},
  };
  for (const auto& k : cases) EXPECT_EQ(ItemLabel(k.index, k.name), k.label) << k.name;
}
