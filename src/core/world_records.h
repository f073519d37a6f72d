#pragma once
// The saved world's record forms, by world object name: the save code and any fourth field.
#include <cstdint>
#include <string_view>

#include "core/kinds.h"

enum class RecordForm { Plain, Passable, Ripe, Facing, Chest };

struct RecordKind {
  int32_t code;  // kinds::kSkippedCode for objects that the loader skips
  RecordForm form;
};

// The fourth field a record of this kind carries: passable wood, ripe crops, a bed's facing, or
// the chest's slots (kept under their own key).
RecordForm FormOf(Kind kind);

// "dirt(Clone)" -> {1, Plain}; "chicken(Clone)" -> {-1, Plain}; unknown names, kinds without a
// block and fence connectors -> {-10, Plain}.
RecordKind RecordKindOf(std::string_view objectName);
