#pragma once
// What a saved world may hold before the loader makes any of it: a hand-made or damaged save past
// these limits stops loading as a damaged one (kept aside, with its banner) instead of making more
// bodies than the physics can hold or the machine has memory for.
//
// The world's bounds: the figure stays within x and y of -150 ... 150 (Player::kWorldBound), and
// blocks sit at the centres of cells 1.6 wide, so a row or a column has at most 187 cells
// (|i| * 1.6 <= 150 for i of -93 ... 93) and the world 187 * 187 = 34,969 cells. A cell holds one
// block; a fence post saves its two connectors beside it as records the loader skips, so no world
// holds more than three records a cell, plus its chickens.
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kWorldCells = size_t{187} * 187;
// A chicken lays an egg every 80 seconds on average and one egg in four that the player throws
// hatches: a farm of a few dozen chickens takes an hour of play. 500 leaves room for the largest
// farm a player would keep, while 500 walking bodies still cost a frame less than a millisecond.
inline constexpr size_t kMostSavedChickens = 500;
// 105,407 records.
inline constexpr size_t kMostSavedRecords = 3 * kWorldCells + kMostSavedChickens;
// Loose items lying in a saved world: a broken chest throws out up to 22, a felled tree a few; the
// benchmarks drop 20,000 at once, twice what a player's world holds after hours of play.
inline constexpr size_t kMostSavedItems = 20'000;
// In one cell: one solid block, at most this many records in all (a block, or what grows,
// flows or stands in its place; the fence's skipped records aside), and at most this many
// chickens, which push each other apart as they walk.
inline constexpr int kMostRecordsInCell = 4;
inline constexpr int kMostChickensInCell = 8;

// Whether a creature at p is inside the world: within x -150 ... 150 and y up to 150, and not
// below -40 (the kill zone under the lowest row takes what falls; below it nothing would).
bool CreatureInWorld(float x, float y);

// Counts the records of one load as they are made, by the cell each lies in. The cells sit in one
// open-addressed table sized for the load at the start: a load asks for no memory per record.
class WorldCensus {
 public:
  // Room for the cells of this many records.
  explicit WorldCensus(size_t records);
  // Whether one more record of this code at (x, y) stays within the limits; `solid` tells whether
  // it would be a solid block. Records that the loader skips are not counted.
  bool Admit(int32_t code, float x, float y, bool solid);

 private:
  // Eight bytes a cell: a load stops at the first count past its limit, so none passes 255.
  struct Cell {
    uint32_t key = 0;
    bool used = false;
    uint8_t solid = 0;
    uint8_t records = 0;
    uint8_t chickens = 0;
  };
  Cell& At(uint32_t key);
  std::vector<Cell> cells_;  // a power of two, at least twice the records
  size_t chickens_ = 0;
};
