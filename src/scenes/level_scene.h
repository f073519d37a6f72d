#pragma once
// The "Level" scene: the main camera with the controller and the sky, the template containers
// built from the content, the player figure, the generated world (unless a saved game is about to
// be loaded into it), the kill zone and the UI.
#include <cstdint>
#include <optional>

struct Content;
class Engine;
struct GameState;

struct LevelSetup {
  // The world's seed; none draws a fresh one from the engine's random numbers for each new game.
  std::optional<uint64_t> worldSeed;
};

// The controller holds the run's game state.
void BuildLevel(Engine& e, GameState& state, const Content& content, const LevelSetup& setup);
