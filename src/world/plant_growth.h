#pragma once
// What a tree sapling and a mushroom sapling share: the wait before growing, the retry while the
// cell above is taken, and the one step that replaces the sapling with its grown shape.
//
// Grown shape, in cells relative to the sapling (row 0 is the sapling's own cell):
//   rows 0 and 1, column 0:            the stem, passable and grey (as the loader restores it);
//   rows 2 .. 1 + crownRows, columns -2 .. +2: the crown, solid and untinted, except the two
//                                      corners of its top row; a crown cell that already holds a
//                                      block or an item is left as it is.
#include "core/kinds.h"

class Component;

struct PlantShape {
  Kind stem;
  Kind crown;
  int crownRows;
};

inline constexpr PlantShape kTreeShape{Kind::Wood, Kind::Leaves, 2};
inline constexpr PlantShape kMushroomShape{Kind::Mushroom2Block, Kind::Mushroom1Block, 3};

// A sapling's first wait, seconds: a random float from 60 to 85, drawn from the game's generator.
inline constexpr float kSaplingWaitMin = 60;
inline constexpr float kSaplingWaitMax = 85;
float SaplingWait(Component& sapling);
// The wait before the next try while the cell above the sapling is taken.
inline constexpr float kSaplingRetry = 8;

enum class GrowOutcome { Grown, Blocked };

// Grows the shape at the sapling's position and destroys the sapling; Blocked (and nothing done)
// when any collider at all touches the centre of the cell above it. A sapling already being
// destroyed this frame (broken by the player) counts as grown: it is gone, and nothing follows.
GrowOutcome GrowSapling(Component& sapling, const PlantShape& shape);
