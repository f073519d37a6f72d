// The game's part of the state dump.
#include "core/state_sections.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/level_fixture.h"

namespace {

// Adds the game's sections to the fixture's engine before anything is placed, then places two
// objects, posts a notification and sets the score, and only then fills the JSON: the sections
// must read the state as it is at the Fill call, with the world's objects in the order they were
// placed.
TEST(StateSections, ShowTheSharedStatePlayerWorldAndNotifications) {
  LevelFixture f;
  AddGameStateSections(f.engine);
  f.Place(0, 0, 0);
  f.Place(9, 1.6f, 0)->GetComponent<Chest>()->Set(3, "egg", 2, 54);
  f.controller->PushNotification("GAME SAVED", 46);
  Controller::globalScore = 77;
  nlohmann::json out;
  f.engine.diagnostics().Fill(f.engine, out);
  const auto& g = out["game"];
  EXPECT_EQ(g["globalScore"], 77);
  EXPECT_EQ(g["player"]["health"], 100.0);
  EXPECT_EQ(g["inventory"].size(), 29u);
  EXPECT_EQ(g["inventory"][8]["name"], "grass");
  ASSERT_EQ(g["world"].size(), 2u);
  EXPECT_EQ(g["world"][0]["code"], 0);
  EXPECT_EQ(g["world"][1]["x"], 1.6);
  EXPECT_EQ(g["world"][1]["slots"][3]["name"], "egg");
  ASSERT_EQ(g["notifications"].size(), 1u);
  EXPECT_EQ(g["notifications"][0]["message"], "GAME SAVED");
  EXPECT_EQ(g["notifications"][0]["fontSize"], 46);
}

}  // namespace
