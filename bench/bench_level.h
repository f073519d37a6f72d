#pragma once
// The real "Level" for benchmarks: built from content/ on a headless engine with an in-memory
// store (autosave off: a save of the whole world every 80 s is not what they measure), past its
// start-up timers, with the generated world removed, so each benchmark lays out the ground it
// needs with Place().
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/game_state.h"
#include "core/kinds.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/settings_store.h"
#include "player/player.h"
#include "scenes/scenes.h"

// Loose items (top-level objects tagged "item") whose bodies are awake.
inline size_t AwakeItems(const Engine& engine) {
  size_t n = 0;
  for (Object* o : engine.FindObjectsWithTag("item")) {
    const auto* body = o->parent() ? nullptr : o->GetComponent<Rigidbody>();
    n += body && body->isAwake() ? 1 : 0;
  }
  return n;
}

// A headless engine with the game's scenes registered (seed 7). `game` is the run's game state:
// it must outlive the engine.
inline std::unique_ptr<Engine> NewEngine(SettingsStore& store, GameState& game) {
  EngineOptions o;
  o.headless = true;
  o.seed = 7;
  auto engine = std::make_unique<Engine>(o);
  engine->SetStore(&store);
  SceneSetup setup;
  setup.contentDir = BLOCKYARD_CONTENT_DIR;
  setup.seed = 7;
  setup.seedGiven = true;
  std::string error;
  if (!RegisterScenes(*engine, game, setup, &error)) {
    std::fprintf(stderr, "cannot register the scenes: %s\n", error.c_str());
    std::exit(1);
  }
  return engine;
}

class BenchLevel {
 public:
  static constexpr float kCell = 1.6f;
  static constexpr double kDt = 1.0 / 60;

  // On its own in-memory store, or on `store` (kept by the caller) when given.
  explicit BenchLevel(SettingsStore* store = nullptr) {
    if (!store) {
      store_ = SettingsStore::OpenInMemory();
      store = store_.get();
    }
    store->SetInt("globalAutoSave", 0);
    EngineOptions o;
    o.headless = true;
    o.seed = 7;
    engine_ = std::make_unique<Engine>(o);
    engine_->SetStore(store);
    SceneSetup setup;
    setup.contentDir = BLOCKYARD_CONTENT_DIR;
    setup.seed = 7;
    setup.seedGiven = true;
    std::string error;
    if (!RegisterScenes(*engine_, state_, setup, &error) || !engine_->LoadSceneNow("Level")) {
      std::fprintf(stderr, "cannot build the level: %s\n", error.c_str());
      std::exit(1);
    }
    c_ = Controller::Of(*engine_);
    for (int i = 0; i < 70; ++i) engine_->Frame(kDt);  // past the loading cover and start timer
    const std::vector<Object*> generated = c_->blocksCreated->children();
    for (Object* g : generated) engine_->DestroyImmediate(g);
  }

  Engine& engine() { return *engine_; }
  Controller& controller() { return *c_; }

  // A shown copy of the kind's block at (x, y), as a saved world restores it.
  Object* Place(Kind kind, float x, float y) {
    const Object& templ = *c_->blocksOri->child(Index(kind));
    Object* b = c_->CopyForRecord(templ, kind, x, y, 0, 1);
    b->SetActive(true);
    return b;
  }
  // The kill zone below ground `rows` deep, and the figure standing on the top row at x.
  void StandOnGround(int rows, float x) {
    if (Object* kill = engine_->FindByName("DeleteArea"))
      kill->SetPosition({0, -static_cast<float>(rows) * kCell - 20, 0});
    c_->player->SetPosition({x, kCell / 2 + 1.55f, 0});
  }
  // One frame; the figure is fed every half second, so a long run never ends in hunger.
  void Step() {
    if (++frames_ % 30 == 0) {
      if (auto* p = c_->player->GetComponent<Player>()) p->health = 100;
    }
    engine_->Frame(kDt);
  }
  long frames() const { return frames_; }

 private:
  std::unique_ptr<SettingsStore> store_;
  GameState state_;  // the engine's run's
  std::unique_ptr<Engine> engine_;
  Controller* c_ = nullptr;
  long frames_ = 0;
};
