#pragma once
// The starting world of "Level", generated from a seed: a gently rolling grass surface over a few
// rows of dirt over stone with ores, trees with passable trunks, flowers, tall grass and a few
// pumpkins on the grass, a pond filling a dip in the surface, a lava pool in a cave near the
// bottom on the other side of the start, and a couple of chickens near the start.
//
// The same seed gives the same world on every platform: all draws come from our own `Random`
// (integer draws only) and every coordinate is one single-precision product of an integer and a
// constant. Blocks sit at exact cell centres (x = float(i) * 1.6f, y = float(j) * 1.6f), which
// snap to themselves, and no two share a cell. Everything lies within x and y of -150 ... 150
// and no block lies at y -30 or lower.
#include <cstdint>
#include <vector>

#include "core/kinds.h"
#include "platform/objects/math_types.h"

struct WorldBlock {
  Kind kind;
  float x;
  float y;
  bool passable = false;  // a grown tree trunk: trigger collider, grey tint
  bool ripe = false;      // crops only
  float scaleX = 1;       // beds only: the facing
};

struct GeneratedWorld {
  std::vector<WorldBlock> blocks;  // column by column from the left, each from the top down
  std::vector<Vec2> chickens;      // where each chicken starts (the centre of a free cell)
  Vec2 playerStart;                // above the surface at x = 0
  float killZoneY = 0;             // the top of the kill zone, below the lowest row
  Rect bounds;                     // the cells the generator may fill (x, y its lower-left corner)
};

struct WorldGenParams {
  int halfWidthCells = 80;  // columns -halfWidthCells ... halfWidthCells (24 to 93)
  int surfaceCell = 0;      // the surface row at the start; the surface wanders within +-3 rows
  int lowestCell = -18;     // the bottom row of stone; never below -18 (y -28.8 > -30)
};

// Out-of-range parameters are brought into range: the width to 24 ... 93 columns each side, the
// lowest row to -18 or above and at least 12 rows below the surface, the surface to at most 80
// (room for the tallest tree below y 150).
GeneratedWorld GenerateWorld(uint64_t seed, const WorldGenParams& params = {});
