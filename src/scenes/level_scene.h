#pragma once
// The "Level" scene: the main camera with the controller and the sky, the template containers
// built from the content, the player figure, the generated world (unless a saved game is about to
// be loaded into it), the kill zone and the UI.
#include <cstdint>
#include <optional>

struct Content;
class Engine;

struct LevelSetup {
  // The world's seed; none draws a fresh one from the engine's random numbers for each new game.
  std::optional<uint64_t> worldSeed;
};

void BuildLevel(Engine& e, const Content& content, const LevelSetup& setup);
