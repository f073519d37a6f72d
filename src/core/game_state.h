#pragma once
// The game state one run shares across its scene loads: the settings, the score, the clock and the
// day, the selected slot, whether the game has ended, and the run's ads object. The program makes
// one for its engine (a test one for each engine it makes) and hands it to every scene's
// controller when the scene is built; every component reaches it through its scene's controller
// (Controller::state), so two engines in one process share nothing.
#include <cstdint>

#include "platform/objects/object.h"

struct GameState {
  bool globalSound = true;
  bool globalAutoSave = true;
  bool globalHints = true;  // first-game hints (core/first_game_hints.h)
  int32_t globalCoins = 0;
  int32_t globalScore = 0;
  int32_t globalColor = 0;
  static constexpr int32_t kLastColor = 3;  // skin colours are 0 to 3
  // The store's key for full screen (1) or a window (0): the program's own setting (it alone has
  // a window), which a save keeps as it keeps the others. Absent until the player first switches.
  static constexpr const char* kFullscreenKey = "globalFullscreen";
  bool globalLoaded = false;
  bool globalFinish = false;
  bool globalStarted = false;
  int32_t globalInvSelect = 0;
  float time = 12;
  int32_t dayCount = 1;
  // The ads controller's object (ads/admob.h): the first scene's, kept for the whole run.
  ObjRef ads;
};
