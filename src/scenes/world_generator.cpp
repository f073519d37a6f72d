#include "scenes/world_generator.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/objects/random.h"

namespace {

constexpr float kCell = 1.6f;

constexpr int kMinHalfWidth = 24;
constexpr int kMaxHalfWidth = 93;    // 93 * 1.6 = 148.8
constexpr int kLowestAllowed = -18;  // -18 * 1.6 = -28.8, above the lowest placeable height -30
constexpr int kMinDepth = 12;        // rows from the surface down to the lowest row, at least
constexpr int kMaxSurface = 80;
constexpr int kSurfaceSwing = 3;        // the surface stays within this many rows of its start
constexpr int kTreeHeight = 5 + 2;      // the tallest trunk and its crown, in rows above the ground
constexpr int kFlatStart = 3;           // columns either side of the start kept level and free
constexpr int kNoTrees = 6;             // no tree closer to the start than this many columns
constexpr int kTreeSpacing = 6;         // columns between two trunks, at least (crowns never touch)
constexpr int kChickenReach = 10;       // chickens start within this many columns of the start
constexpr int kReferenceColumns = 161;  // ore vein counts are given for this width

float CellCoord(int n) {
  return static_cast<float>(n) * kCell;
}

struct Cell {
  std::optional<Kind> kind;  // none: a free cell
  bool passable = false;
};

// The cells of the world, columns -halfWidth ... halfWidth, rows lowest ... top.
class Grid {
 public:
  Grid(int halfWidth, int lowest, int top)
      : halfWidth_(halfWidth),
        lowest_(lowest),
        rows_(top - lowest + 1),
        cells_(static_cast<size_t>(2 * halfWidth + 1) * static_cast<size_t>(rows_)) {}

  bool Inside(int i, int j) const {
    return i >= -halfWidth_ && i <= halfWidth_ && j >= lowest_ && j < lowest_ + rows_;
  }
  // Outside the grid reads as an empty cell that cannot be filled.
  std::optional<Kind> Get(int i, int j) const {
    return Inside(i, j) ? cells_[Slot(i, j)].kind : std::nullopt;
  }
  bool Passable(int i, int j) const { return Inside(i, j) && cells_[Slot(i, j)].passable; }
  bool Free(int i, int j) const { return Inside(i, j) && !Get(i, j); }
  void Set(int i, int j, Kind kind, bool passable = false) {
    if (Inside(i, j)) cells_[Slot(i, j)] = {kind, passable};
  }
  void Clear(int i, int j) {
    if (Inside(i, j)) cells_[Slot(i, j)] = {};
  }
  int top() const { return lowest_ + rows_ - 1; }

 private:
  size_t Slot(int i, int j) const {
    const int column = i + halfWidth_, row = j - lowest_;
    return static_cast<size_t>(column) * static_cast<size_t>(rows_) + static_cast<size_t>(row);
  }
  int halfWidth_, lowest_, rows_;
  std::vector<Cell> cells_;
};

// A span of columns [left, right].
struct Span {
  int left = 0, right = -1;
  bool Contains(int i) const { return i >= left && i <= right; }
};

struct Ore {
  Kind kind;
  int veins;  // for a world kReferenceColumns wide
  int minSize, maxSize;
  int belowTop;     // at least this many rows below its column's ground top
  int aboveLowest;  // at most this many rows above the lowest row
};

// Common to rare, shallow to deep.
constexpr Ore kOres[] = {
    {Kind::Coal, 28, 3, 6, 4, 1000},
    {Kind::Iron, 16, 2, 4, 6, 1000},
    {Kind::Gold, 8, 2, 3, 4, 8},
    {Kind::Diamond, 4, 1, 2, 4, 3},
};

class Generator {
 public:
  Generator(uint64_t seed, const WorldGenParams& params) : rng_(seed) {
    halfWidth_ = std::clamp(params.halfWidthCells, kMinHalfWidth, kMaxHalfWidth);
    surface_ = std::clamp(params.surfaceCell, kLowestAllowed + kMinDepth, kMaxSurface);
    lowest_ = std::clamp(params.lowestCell, kLowestAllowed, surface_ - kMinDepth);
  }

  GeneratedWorld Run() {
    Grid grid(halfWidth_, lowest_, surface_ + kSurfaceSwing + kTreeHeight);
    PlanPondAndLava();
    RollSurface();
    LayGround(grid);
    for (const Ore& ore : kOres) LayOre(grid, ore);
    DigLavaPool(grid);
    GrowTrees(grid);
    Decorate(grid);

    GeneratedWorld world;
    PlaceChickens(grid, world);
    for (int i = -halfWidth_; i <= halfWidth_; ++i) {
      for (int j = grid.top(); j >= lowest_; --j) {
        const std::optional<Kind> kind = grid.Get(i, j);
        if (!kind) continue;
        WorldBlock b{*kind, CellCoord(i), CellCoord(j)};
        b.passable = grid.Passable(i, j);
        world.blocks.push_back(b);
      }
    }
    world.playerStart = {0, CellCoord(Height(0) + 2)};
    world.killZoneY = CellCoord(lowest_ - 3);
    // Cell edges lie half a cell (0.8) either side of the centres.
    world.bounds.x = static_cast<float>(-2 * halfWidth_ - 1) * 0.8f;
    world.bounds.y = static_cast<float>(2 * lowest_ - 1) * 0.8f;
    world.bounds.w = static_cast<float>(2 * halfWidth_ + 1) * kCell;
    world.bounds.h = static_cast<float>(grid.top() - lowest_ + 1) * kCell;
    return world;
  }

 private:
  size_t Column(int i) const {
    const int column = i + halfWidth_;
    return static_cast<size_t>(column);
  }
  int& Height(int i) { return height_[Column(i)]; }
  int& GroundTop(int i) { return groundTop_[Column(i)]; }

  // The pond lies on one side of the start, the lava pool on the other, far from the start.
  void PlanPondAndLava() {
    const int pondSide = rng_.Range(0, 2) * 2 - 1;
    const int pondWidth = rng_.Range(5, 8);
    const int pondDistance =
        rng_.Range(std::max(8, halfWidth_ / 6), std::max(9, halfWidth_ / 3) + 1);
    pond_.left = pondSide * pondDistance - pondWidth / 2;
    pond_.right = pond_.left + pondWidth - 1;
    const int lavaWidth = rng_.Range(4, 7);
    const int lavaDistance = rng_.Range(halfWidth_ / 2, halfWidth_ * 3 / 4 + 1);
    lava_.left = -pondSide * lavaDistance - lavaWidth / 2;
    lava_.right = lava_.left + lavaWidth - 1;
  }

  // Heights wander outwards from the start by at most one row per column. The start and the pond
  // with one rim column either side stay level, so the pond's water meets grass on both sides.
  void RollSurface() {
    height_.assign(Column(halfWidth_) + 1, surface_);
    groundTop_ = height_;
    const Span level{pond_.left - 1, pond_.right + 1};
    auto step = [&](int from, int to) {
      int h = Height(from);
      const bool flat = std::abs(to) <= kFlatStart || (level.Contains(from) && level.Contains(to));
      if (!flat) {
        const int r = rng_.Range(0, 10);
        if (r < 2) {
          --h;
        } else if (r < 4) {
          ++h;
        }
      }
      Height(to) = std::clamp(h, surface_ - kSurfaceSwing, surface_ + kSurfaceSwing);
    };
    for (int i = 1; i <= halfWidth_; ++i) step(i - 1, i);
    for (int i = -1; i >= -halfWidth_; --i) step(i + 1, i);
  }

  int PondDepth(int i) const {
    if (i == pond_.left || i == pond_.right) return 1;
    const bool wide = pond_.right - pond_.left + 1 >= 7;
    return wide && i == (pond_.left + pond_.right) / 2 ? 3 : 2;
  }

  // Grass over three or four rows of dirt over stone; in the pond, water over a sand bed.
  void LayGround(Grid& grid) {
    for (int i = -halfWidth_; i <= halfWidth_; ++i) {
      int j = Height(i);
      int dirtRows = rng_.Range(0, 4) == 0 ? 4 : 3;
      if (pond_.Contains(i)) {
        const int bed = Height(i) - PondDepth(i);
        for (; j > bed; --j) grid.Set(i, j, Kind::Water);
        grid.Set(i, j--, Kind::Sand);
        grid.Set(i, j--, Kind::Sand);
        dirtRows = 2;
        GroundTop(i) = bed;
      } else {
        grid.Set(i, j--, Kind::Grass);
        GroundTop(i) = Height(i);
      }
      for (int k = 0; k < dirtRows; ++k) grid.Set(i, j--, Kind::Dirt);
      for (; j >= lowest_; --j) grid.Set(i, j, Kind::Stone);
    }
  }

  // Veins: short random walks through stone that stay inside the ore's band of rows.
  void LayOre(Grid& grid, const Ore& ore) {
    auto highest = [&](int i) {
      return std::min(GroundTop(i) - ore.belowTop, lowest_ + ore.aboveLowest);
    };
    const int columns = 2 * halfWidth_ + 1;
    const int veins = std::max(1, ore.veins * columns / kReferenceColumns);
    for (int v = 0; v < veins; ++v) {
      int i = rng_.Range(-halfWidth_, halfWidth_ + 1);
      int j = rng_.Range(lowest_, highest(i) + 1);
      const int size = rng_.Range(ore.minSize, ore.maxSize + 1);
      int placed = 0;
      for (int steps = 0; placed < size && steps < size * 4; ++steps) {
        if (grid.Get(i, j) == Kind::Stone && j <= highest(i)) {
          grid.Set(i, j, ore.kind);
          ++placed;
        }
        static constexpr int kDx[] = {1, -1, 0, 0};
        static constexpr int kDy[] = {0, 0, 1, -1};
        const int d = rng_.Range(0, 4);
        const int ni = i + kDx[d], nj = j + kDy[d];
        if (grid.Inside(ni, nj)) {
          i = ni;
          j = nj;
        }
      }
    }
  }

  // A basin of lava, one row at its ends and two in the middle, with a cave of air above it, in
  // the stone just over the lowest row.
  void DigLavaPool(Grid& grid) {
    for (int i = lava_.left - 1; i <= lava_.right + 1; ++i) {
      for (int j = lowest_ + 3; j <= lowest_ + 5; ++j) grid.Clear(i, j);
    }
    for (int i = lava_.left; i <= lava_.right; ++i) {
      grid.Set(i, lowest_ + 2, Kind::Lava);
      if (i > lava_.left && i < lava_.right) grid.Set(i, lowest_ + 1, Kind::Lava);
    }
  }

  // Passable trunks of 3 to 5 wood blocks, each topped with a crown of leaves: five across, then
  // three across, the shape a sapling grows into.
  void GrowTrees(Grid& grid) {
    int lastTree = -halfWidth_ - kTreeSpacing;
    for (int i = -halfWidth_ + 2; i <= halfWidth_ - 2; ++i) {
      if (std::abs(i) < kNoTrees || pond_.Contains(i) || i - lastTree < kTreeSpacing) continue;
      if (rng_.Range(0, 5) != 0) continue;
      lastTree = i;
      const int ground = GroundTop(i);
      const int trunk = rng_.Range(3, 6);
      for (int k = 1; k <= trunk; ++k) grid.Set(i, ground + k, Kind::Wood, true);
      for (int di = -2; di <= 2; ++di) {
        if (grid.Free(i + di, ground + trunk + 1))
          grid.Set(i + di, ground + trunk + 1, Kind::Leaves);
        if (std::abs(di) <= 1 && grid.Free(i + di, ground + trunk + 2)) {
          grid.Set(i + di, ground + trunk + 2, Kind::Leaves);
        }
      }
    }
  }

  // Tall grass, flowers and now and then a pumpkin on free grass away from the start.
  void Decorate(Grid& grid) {
    for (int i = -halfWidth_; i <= halfWidth_; ++i) {
      if (std::abs(i) <= kFlatStart) continue;
      const int top = GroundTop(i);
      if (grid.Get(i, top) != Kind::Grass || !grid.Free(i, top + 1)) continue;
      const int r = rng_.Range(0, 60);
      if (r < 2) {
        grid.Set(i, top + 1, Kind::Pumpkin);
      } else if (r < 7) {
        static constexpr Kind kFlowers[] = {Kind::Flower1, Kind::Flower2, Kind::Flower3};
        grid.Set(i, top + 1, kFlowers[(r - 2) % 3]);
      } else if (r < 19) {
        grid.Set(i, top + 1, Kind::Tallgrass);
      }
    }
  }

  // Two or three chickens, each on a free cell over grass near the start (the level columns
  // beside the start are always free). The start column itself is left to the player.
  void PlaceChickens(const Grid& grid, GeneratedWorld& world) {
    std::vector<int> columns;
    for (int i = -kChickenReach; i <= kChickenReach; ++i) {
      if (std::abs(i) < 2) continue;
      const int top = GroundTop(i);
      if (grid.Get(i, top) == Kind::Grass && grid.Free(i, top + 1)) columns.push_back(i);
    }
    const int count = 2 + rng_.Range(0, 2);
    for (int k = 0; k < count && !columns.empty(); ++k) {
      const auto pick = static_cast<size_t>(rng_.Range(0, static_cast<int32_t>(columns.size())));
      const int i = columns[pick];
      columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(pick));
      world.chickens.push_back({CellCoord(i), CellCoord(GroundTop(i) + 1)});
    }
  }

  Random rng_;
  int halfWidth_ = 0, surface_ = 0, lowest_ = 0;
  std::vector<int> height_;     // the surface row of each column (the water line in the pond)
  std::vector<int> groundTop_;  // the top solid row of each column (the sand bed in the pond)
  Span pond_, lava_;
};

}  // namespace

GeneratedWorld GenerateWorld(uint64_t seed, const WorldGenParams& params) {
  return Generator(seed, params).Run();
}
