#include "scenes/world_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scenes/content.h"

namespace {

constexpr float kCell = 1.6f;

// The kinds the generator lays down, as the codes the checks compare.
constexpr int32_t kGrass = Code(Kind::Grass);
constexpr int32_t kDirt = Code(Kind::Dirt);
constexpr int32_t kWood = Code(Kind::Wood);
constexpr int32_t kLeaves = Code(Kind::Leaves);
constexpr int32_t kStone = Code(Kind::Stone);
constexpr int32_t kCoal = Code(Kind::Coal);
constexpr int32_t kDiamond = Code(Kind::Diamond);
constexpr int32_t kFlower1 = Code(Kind::Flower1);
constexpr int32_t kFlower3 = Code(Kind::Flower3);
constexpr int32_t kGold = Code(Kind::Gold);
constexpr int32_t kIron = Code(Kind::Iron);
constexpr int32_t kPumpkin = Code(Kind::Pumpkin);
constexpr int32_t kSand = Code(Kind::Sand);
constexpr int32_t kTallgrass = Code(Kind::Tallgrass);
constexpr int32_t kLava = Code(Kind::Lava);
constexpr int32_t kWater = Code(Kind::Water);

bool IsGround(int32_t k) {
  return k == kGrass || k == kDirt || k == kStone || k == kSand || k == kCoal || k == kIron ||
         k == kGold || k == kDiamond;
}
bool IsOre(int32_t k) {
  return k == kCoal || k == kIron || k == kGold || k == kDiamond;
}
// What lies in the world's ground: earth, ores and the two fluids.
bool IsTerrain(int32_t k) {
  return IsGround(k) || k == kWater || k == kLava;
}

using CellKey = std::pair<int, int>;

// The world by cell, checked for exact centres and single occupancy on the way.
struct Cells {
  std::map<CellKey, WorldBlock> at;
  int minI = 1 << 20, maxI = -(1 << 20), minJ = 1 << 20, maxJ = -(1 << 20);

  explicit Cells(const GeneratedWorld& w) {
    for (const WorldBlock& b : w.blocks) {
      const int i = static_cast<int>(std::lround(b.x / kCell));
      const int j = static_cast<int>(std::lround(b.y / kCell));
      // Exact centres: the float product itself, so snapping a centre gives it back.
      EXPECT_EQ(b.x, static_cast<float>(i) * kCell) << b.x;
      EXPECT_EQ(b.y, static_cast<float>(j) * kCell) << b.y;
      EXPECT_TRUE(at.emplace(CellKey{i, j}, b).second) << "two blocks in cell " << i << "," << j;
      minI = std::min(minI, i);
      maxI = std::max(maxI, i);
      minJ = std::min(minJ, j);
      maxJ = std::max(maxJ, j);
    }
  }
  int32_t Get(int i, int j) const {
    auto it = at.find({i, j});
    return it == at.end() ? -1 : Code(it->second.kind);
  }
  // The highest cell of the column holding the given kind of block, or minJ - 1.
  template <typename Pred>
  int Highest(int i, Pred pred) const {
    for (int j = maxJ; j >= minJ; --j) {
      if (pred(Get(i, j))) return j;
    }
    return minJ - 1;
  }
  int Count(int32_t kind) const {
    return static_cast<int>(std::count_if(
        at.begin(), at.end(), [&](const auto& e) { return Code(e.second.kind) == kind; }));
  }
};

bool SameWorld(const GeneratedWorld& a, const GeneratedWorld& b) {
  if (a.blocks.size() != b.blocks.size() || a.chickens != b.chickens ||
      a.playerStart != b.playerStart || a.killZoneY != b.killZoneY || a.bounds != b.bounds) {
    return false;
  }
  for (size_t n = 0; n < a.blocks.size(); ++n) {
    const WorldBlock &x = a.blocks[n], &y = b.blocks[n];
    if (x.kind != y.kind || x.x != y.x || x.y != y.y || x.passable != y.passable ||
        x.ripe != y.ripe || x.scaleX != y.scaleX) {
      return false;
    }
  }
  return true;
}

TEST(WorldGeneratorTest, SameSeedSameWorldOtherSeedOtherWorld) {
  const GeneratedWorld a = GenerateWorld(7), b = GenerateWorld(7);
  ASSERT_FALSE(a.blocks.empty());
  EXPECT_TRUE(SameWorld(a, b));
  // Neighbouring seeds and seeds that differ only in their high bits give other worlds.
  for (uint64_t other : {uint64_t{8}, uint64_t{7} | (uint64_t{1} << 40), uint64_t{0}}) {
    EXPECT_FALSE(SameWorld(a, GenerateWorld(other))) << other;
  }
}

TEST(WorldGeneratorTest, LaysOutAPlayableWorld) {
  std::string error;
  const auto content = LoadContent(BLOCKYARD_CONTENT_DIR, &error);
  ASSERT_TRUE(content.has_value()) << error;
  const WorldGenParams params;
  for (uint64_t seed : {uint64_t{1}, uint64_t{7}, uint64_t{42}, uint64_t{2024}, ~uint64_t{0}}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const GeneratedWorld w = GenerateWorld(seed);
    const Cells cells(w);
    ASSERT_FALSE(HasFailure());

    // Extent: the columns asked for, stone down to the lowest row and nothing below it, all
    // inside the world bounds and the generator's own bounds; the kill zone below it all.
    EXPECT_EQ(cells.minI, -params.halfWidthCells);
    EXPECT_EQ(cells.maxI, params.halfWidthCells);
    EXPECT_EQ(cells.minJ, params.lowestCell);
    for (const WorldBlock& b : w.blocks) {
      EXPECT_TRUE(std::abs(b.x) <= 150 && std::abs(b.y) <= 150 && b.y > -30) << b.x << "," << b.y;
      EXPECT_TRUE(w.bounds.Contains({b.x, b.y})) << b.x << "," << b.y;
      EXPECT_EQ(b.ripe, false);
      EXPECT_EQ(b.scaleX, 1.0f);
    }
    EXPECT_GE(w.bounds.x, -150.0f);
    EXPECT_LE(w.bounds.x + w.bounds.w, 150.0f);
    EXPECT_GE(w.bounds.y, -30.0f);
    EXPECT_LE(w.bounds.y + w.bounds.h, 150.0f);
    EXPECT_LT(w.killZoneY, static_cast<float>(cells.minJ) * kCell - kCell / 2);
    EXPECT_GT(w.killZoneY, -150.0f);

    // Every block is a kind that lives in the world: a drawn, solid-bodied template that is
    // neither an item-only placeholder nor a fence connector.
    for (const auto& [cell, b] : cells.at) {
      ASSERT_GE(Code(b.kind), 0);
      ASSERT_LT(Code(b.kind), static_cast<int32_t>(content->blocks.size()));
      const TemplateDef& t = content->blocks[static_cast<size_t>(Code(b.kind))];
      EXPECT_FALSE(t.name.ends_with("NULL") || t.name.ends_with("Fence2")) << t.name;
      EXPECT_TRUE(!t.sprite.empty() && t.collider.has_value()) << t.name;
    }

    int trees = 0;
    for (int i = cells.minI; i <= cells.maxI; ++i) {
      SCOPED_TRACE(testing::Message() << "column " << i);
      const int terrainTop = cells.Highest(i, IsTerrain);
      const int groundTop = cells.Highest(i, IsGround);
      // The surface rolls gently: one row at most from column to column, three from the start.
      EXPECT_LE(std::abs(terrainTop - params.surfaceCell), 3);
      if (i > cells.minI) {
        EXPECT_LE(std::abs(terrainTop - cells.Highest(i - 1, IsTerrain)), 1);
      }
      // Grass only tops a column; a column without grass holds a pond.
      for (int j = cells.minJ; j <= cells.maxJ; ++j) {
        if (cells.Get(i, j) == kGrass) {
          EXPECT_EQ(j, terrainTop);
        }
      }
      const int32_t top = cells.Get(i, groundTop);
      EXPECT_TRUE(top == kGrass || (top == kSand && cells.Get(i, groundTop + 1) == kWater)) << top;
      // Stone (or ore) lies in the lowest row of every column, under the lava pool too.
      const int32_t bottom = cells.Get(i, cells.minJ);
      EXPECT_TRUE(bottom == kStone || IsOre(bottom)) << bottom;
      // What stands on the grass: one plant, or a tree: a passable trunk of 3 to 5 wood blocks
      // (the only passable blocks) with leaves on top.
      const int32_t above = cells.Get(i, groundTop + 1);
      if (above == kWood) {
        ++trees;
        int height = 0;
        while (cells.Get(i, groundTop + 1 + height) == kWood) ++height;
        EXPECT_GE(height, 3);
        EXPECT_LE(height, 5);
        EXPECT_EQ(cells.Get(i, groundTop + 1 + height), kLeaves);
      } else {
        EXPECT_TRUE(above == -1 || above == kTallgrass || above == kPumpkin ||
                    (above >= kFlower1 && above <= kFlower3) || top == kSand)
            << above;
      }
    }
    for (const auto& [cell, b] : cells.at) {
      EXPECT_EQ(b.passable, Code(b.kind) == kWood) << cell.first << "," << cell.second;
      if (Code(b.kind) == kWood) {
        const int32_t below = cells.Get(cell.first, cell.second - 1);
        EXPECT_TRUE(below == kWood || below == kGrass) << cell.first << "," << cell.second;
      }
      // Ores lie in stone, well below the ground top; gold deep, diamond near the bottom.
      if (IsOre(Code(b.kind))) {
        EXPECT_LE(cell.second, cells.Highest(cell.first, IsGround) - 4);
      }
      if (Code(b.kind) == kDiamond) {
        EXPECT_LE(cell.second, cells.minJ + 3);
      }
      if (Code(b.kind) == kGold) {
        EXPECT_LE(cell.second, cells.minJ + 8);
      }
    }
    EXPECT_GE(trees, 3);

    // Coal is common, iron less so, gold rarer, diamond rarest, and each turns up.
    EXPECT_GT(cells.Count(kCoal), cells.Count(kIron));
    EXPECT_GT(cells.Count(kIron), cells.Count(kGold));
    EXPECT_GT(cells.Count(kGold), cells.Count(kDiamond));
    EXPECT_GE(cells.Count(kDiamond), 1);

    // The pond and the lava pool are held on both sides and below; the lava lies far from the
    // start and far from any water.
    EXPECT_GE(cells.Count(kWater), 5);
    EXPECT_GE(cells.Count(kLava), 3);
    for (const auto& [cell, b] : cells.at) {
      if (Code(b.kind) != kWater && Code(b.kind) != kLava) continue;
      const auto [i, j] = cell;
      SCOPED_TRACE(testing::Message() << "fluid at " << i << "," << j);
      for (const CellKey& n : {CellKey{i - 1, j}, CellKey{i + 1, j}, CellKey{i, j - 1}}) {
        const int32_t k = cells.Get(n.first, n.second);
        EXPECT_TRUE(IsGround(k) || k == Code(b.kind)) << k;
      }
      if (Code(b.kind) == kLava) {
        EXPECT_GE(std::abs(i), 20);
        for (const auto& [other, o] : cells.at) {
          if (Code(o.kind) == kWater) {
            EXPECT_GT(std::hypot(other.first - i, other.second - j), 4.0);
          }
        }
      }
    }

    // The player starts above the surface at x = 0 with nothing over the start column.
    const int startTop = cells.Highest(0, IsTerrain);
    EXPECT_EQ(w.playerStart.x, 0.0f);
    EXPECT_GT(w.playerStart.y, static_cast<float>(startTop) * kCell + kCell / 2);
    EXPECT_LT(w.playerStart.y, static_cast<float>(startTop + 3) * kCell);
    for (int j = startTop + 1; j <= cells.maxJ; ++j) EXPECT_EQ(cells.Get(0, j), -1) << j;

    // Two or three chickens near the start, each on its own free cell right over grass.
    EXPECT_GE(w.chickens.size(), 2u);
    EXPECT_LE(w.chickens.size(), 3u);
    std::set<CellKey> chickenCells;
    for (const Vec2 c : w.chickens) {
      const int i = static_cast<int>(std::lround(c.x / kCell));
      const int j = static_cast<int>(std::lround(c.y / kCell));
      EXPECT_EQ(c.x, static_cast<float>(i) * kCell);
      EXPECT_EQ(c.y, static_cast<float>(j) * kCell);
      EXPECT_LE(std::abs(i), 10);
      EXPECT_NE(i, 0);
      EXPECT_EQ(cells.Get(i, j), -1);
      EXPECT_EQ(cells.Get(i, j - 1), kGrass);
      EXPECT_TRUE(chickenCells.insert({i, j}).second);
    }
  }
}

TEST(WorldGeneratorTest, FollowsItsParametersWithinTheWorldLimits) {
  struct Case {
    WorldGenParams params;
    int halfWidth, surface, lowest;  // what the world comes out with
  };
  const Case cases[] = {
      {{30, 2, -10}, 30, 2, -10},
      {{500, 0, -40}, 93, 0, -18},    // too wide and too deep: the limits
      {{5, 200, 150}, 24, 80, 68},    // too narrow, too high, lowest above the surface
      {{80, -20, -18}, 80, -6, -18},  // the surface must leave room for the ground below it
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.params.halfWidthCells << " " << k.params.surfaceCell << " "
                                    << k.params.lowestCell);
    const GeneratedWorld w = GenerateWorld(3, k.params);
    const Cells cells(w);
    EXPECT_EQ(cells.minI, -k.halfWidth);
    EXPECT_EQ(cells.maxI, k.halfWidth);
    EXPECT_EQ(cells.minJ, k.lowest);
    EXPECT_EQ(cells.Highest(0, IsTerrain), k.surface);
    EXPECT_EQ(cells.Get(0, k.surface), kGrass);
    EXPECT_GE(cells.Count(kWater), 5);
    EXPECT_GE(cells.Count(kLava), 3);
    for (const WorldBlock& b : w.blocks) {
      ASSERT_TRUE(std::abs(b.x) <= 150 && std::abs(b.y) <= 150 && b.y > -30) << b.x << "," << b.y;
    }
    EXPECT_GT(w.playerStart.y, static_cast<float>(k.surface) * kCell);
    EXPECT_LT(w.killZoneY, static_cast<float>(k.lowest) * kCell);
  }
}

}  // namespace
