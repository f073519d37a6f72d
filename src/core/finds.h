#pragma once
// Rare finds: what a broken block throws out now and then, each by a chance of 1 in `odds`. The
// breaking code (editing/block_breaking.cpp) draws them; the recipe tooltip tells a player who
// lacks one of them where it comes from.
#include <array>
#include <cstdint>
#include <string>

#include "core/kinds.h"

struct Find {
  Kind item;
  int32_t odds;
};

// A broken grass or dirt block: each drawn on its own, in this order, before its dirt.
inline constexpr std::array<Find, 5> kGroundFinds = {
    {{Kind::Sand, 20}, {Kind::Flint, 20}, {Kind::Iron, 10}, {Kind::Gold, 18}, {Kind::Diamond, 26}}};
// A broken leaves block gives a sapling or nothing.
inline constexpr Find kLeavesFind{Kind::TreeBranch, 3};
// A broken mushroom cap gives a mushroom besides itself.
inline constexpr Find kMushroomCapFind{Kind::Mushroom, 5};

// Where a rare find comes from ("1 IN 20 BROKEN GRASS OR DIRT"); "" for a kind that is none.
std::string WhereFound(Kind k);
