#pragma once
// The real scenes, built from content/ (or a changed copy of it) exactly as the game builds them,
// on a headless engine with an in-memory store. Tests that need a controlled world clear the
// generated one and place what they need with Place(); frames run at 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/game_state.h"
#include "inventory/inventory.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/platform_info.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/settings_store.h"
#include "player/player.h"
#include "scenes/scenes.h"

struct RealLevelFixture {
  std::unique_ptr<SettingsStore> store = SettingsStore::OpenInMemory();
  GameState state;  // this engine's run's
  std::unique_ptr<Engine> engine;
  Controller* c = nullptr;

  explicit RealLevelFixture(const std::string& platform = "desktop", int width = 1280,
                            int height = 720,
                            const std::string& contentDir = BLOCKYARD_CONTENT_DIR) {
    EngineOptions o;
    o.headless = true;
    o.audioDevice = false;
    o.seed = 7;
    o.screenWidth = width;
    o.screenHeight = height;
    if (auto p = PlatformFromName(platform)) o.platform = *p;
    engine = std::make_unique<Engine>(o);
    engine->SetStore(store.get());
    SceneSetup setup;
    setup.contentDir = contentDir;
    setup.seed = 7;
    setup.seedGiven = true;
    std::string error;
    EXPECT_TRUE(RegisterScenes(*engine, state, setup, &error)) << error;
  }

  void Load(const std::string& scene = "Level") {
    engine->LoadSceneNow(scene);
    c = Controller::Of(*engine);
    ASSERT_NE(c, nullptr);
  }
  // Loads "Level", lets the start-up timers pass (loading cover, start timer), removes the
  // generated world and puts the player at `at` (body at rest, gravity off so it stays there).
  void LoadEmptyLevel(Vec2 at = {0, 0}) {
    Load("Level");
    Frames(70);
    const std::vector<Object*> generated = c->blocksCreated->children();
    for (Object* child : generated) engine->DestroyImmediate(child);
    SetPlayer(at);
  }
  // Also puts the camera where it settles on a standing figure, so screen and world points agree
  // from frame to frame.
  void SetPlayer(Vec2 at) {
    player()->SetPosition({at.x, at.y, 0});
    c->object().SetPosition({at.x, at.y + 0.75f, -10});
    if (auto* body = player()->GetComponent<Rigidbody>()) {
      body->SetGravityScale(0);
      body->SetVelocity({0, 0});
    }
  }
  Object* player() const { return c->player.get(); }
  Inventory& inventory() const { return *player()->GetComponent<Inventory>(); }
  Player& playerState() const { return *player()->GetComponent<Player>(); }

  // A shown copy of block template `index` under the world container, as placement makes it.
  Object* Place(int index, float x, float y) {
    Object* t = c->blocksOri->child(static_cast<size_t>(index));
    Object* copy = engine->Instantiate(*t, Vec3{x, y, (index == 41 || index == 43) ? -5.0f : 0.0f},
                                       c->blocksCreated.get());
    copy->SetActive(true);
    return copy;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
  }
  // World children whose name is `name`.
  std::vector<Object*> WorldNamed(const std::string& name) const {
    std::vector<Object*> out;
    for (Object* o : c->blocksCreated->children())
      if (o->name == name) out.push_back(o);
    return out;
  }
  // Loose items (top-level objects tagged "item") in creation order.
  std::vector<Object*> LooseItems() const {
    std::vector<Object*> out;
    for (Object* o : engine->FindObjectsWithTag("item"))
      if (!o->parent()) out.push_back(o);
    return out;
  }
};
