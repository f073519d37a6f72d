#pragma once
// Registers the scenes "Menu" and "Level" with the engine, built from the content folder.
#include <cstdint>
#include <string>

class Engine;
struct GameState;

struct SceneSetup {
  std::string contentDir;
  uint64_t seed = 1;
  bool seedGiven = false;  // every new game's world comes from `seed`; else each draws a fresh one
};

// Loads the content (sprites, catalogue, recipes, sounds, layout), registers the sounds' clips with
// the engine's audio and the scene builders, whose controllers hold `state` (the run's game state,
// which must outlive the engine's scenes). On bad content returns false with a message naming the
// file and entry.
bool RegisterScenes(Engine& engine, GameState& state, const SceneSetup& setup, std::string* error);
