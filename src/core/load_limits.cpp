#include "core/load_limits.h"

#include <cmath>

#include "core/kinds.h"

WorldCensus::WorldCensus(size_t records) {
  // Every record asks for one cell at most, so the table never fills.
  size_t size = 16;
  while (size < 2 * (records + 1)) size *= 2;
  cells_.resize(size);
}

WorldCensus::Cell& WorldCensus::At(uint32_t key) {
  const size_t mask = cells_.size() - 1;
  // Fibonacci hashing spreads neighbouring cells over the table.
  size_t i = static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 20) & mask;
  while (cells_[i].used && cells_[i].key != key) i = (i + 1) & mask;
  Cell& cell = cells_[i];
  if (!cell.used) {
    cell.used = true;
    cell.key = key;
  }
  return cell;
}

bool WorldCensus::Admit(int32_t code, float x, float y, bool solid) {
  if (code == kinds::kSkippedCode) return true;
  // Coordinates are finite and within 10,000 of the origin (ParseSavedWorld), so each cell number
  // lies within +-6,250 and fits 16 bits: a cell is both in one 32-bit key.
  constexpr float kCell = 1.6f;
  const auto cx = static_cast<uint32_t>(std::lround(x / kCell));
  const auto cy = static_cast<uint32_t>(std::lround(y / kCell));
  Cell& cell = At(((cx & 0xffff) << 16) | (cy & 0xffff));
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
