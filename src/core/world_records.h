#pragma once
// The saved world's record forms, by world object name: the save code and any fourth field.
#include <cstdint>
#include <string_view>

enum class RecordForm { Plain, Passable, Ripe, Facing, Chest };

struct RecordKind {
  int32_t code;  // -10 for objects that the loader skips
  RecordForm form;
};

// "dirt(Clone)" -> {1, Plain}; "chicken(Clone)" -> {-1, Plain}; unknown names and fence
// connectors -> {-10, Plain}.
RecordKind RecordKindOf(std::string_view objectName);
// The world object name of a save code ("grass(Clone)" for 0), empty for codes without one.
std::string_view WorldNameOf(int32_t code);
