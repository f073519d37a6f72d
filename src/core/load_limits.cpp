#include "core/load_limits.h"

#include <cmath>

#include "core/kinds.h"

bool WorldCensus::Admit(int32_t code, float x, float y, bool solid) {
  if (code == kinds::kSkippedCode) return true;
  // Coordinates are finite and within 10,000 of the origin (ParseSavedWorld), so each cell number
  // fits 32 bits.
  constexpr float kCell = 1.6f;
  const auto cx = static_cast<int64_t>(std::lround(x / kCell));
  const auto cy = static_cast<int64_t>(std::lround(y / kCell));
  Cell& cell = cells_[(cx << 32) ^ (cy & 0xffffffff)];
  if (code == kinds::kChickenCode) {
    return ++chickens_ <= kMostSavedChickens && ++cell.chickens <= kMostChickensInCell;
  }
  if (solid && ++cell.solid > 1) return false;
  return ++cell.records <= kMostRecordsInCell;
}

bool CreatureInWorld(float x, float y) {
  constexpr float kBound = 150, kFloor = -40;
  return std::fabs(x) <= kBound && y <= kBound && y >= kFloor;
}
