// The game's part of the state dump.
#include "app/state_sections.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "core/level_fixture.h"

namespace {

// The sections are added before anything is placed or scored, yet the dump shows it all: they read
// the state when Fill runs, not when they are added.
TEST(StateSections, ShowTheSharedStatePlayerWorldAndNotifications) {
  LevelFixture f;
  AddGameStateSections(f.engine);
  f.Place(0, 0, 0);
  f.Place(9, 1.6f, 0)->GetComponent<Chest>()->Set(3, "egg", 2, 54);
  f.controller->PushNotification("GAME SAVED", 46);
  f.state.globalScore = 77;
  nlohmann::json out;
  f.engine.diagnostics().Fill(f.engine, out);
  const auto& g = out["game"];
  EXPECT_EQ(g["globalScore"], 77);
  EXPECT_EQ(g["player"]["health"], 100.0);
  EXPECT_EQ(g["inventory"].size(), 29u);
  EXPECT_EQ(g["inventory"][8]["name"], "grass");
  // Objects appear in the order they were placed, the chest second.
  ASSERT_EQ(g["world"].size(), 2u);
  EXPECT_EQ(g["world"][0]["code"], 0);
  // Placed as 1.6f, which widened to double is not equal to 1.6, so the dump must write the short
  // decimal instead of the raw widened value.
  EXPECT_EQ(g["world"][1]["x"], 1.6);
  EXPECT_EQ(g["world"][1]["slots"][3]["name"], "egg");
  ASSERT_EQ(g["notifications"].size(), 1u);
  EXPECT_EQ(g["notifications"][0]["message"], "GAME SAVED");
  EXPECT_EQ(g["notifications"][0]["fontSize"], 46);
}

// A corrupted number shows in the dump as what it is, never as a plausible 0.
TEST(StateSections, NonFiniteNumbersShowAsTheirNames) {
  LevelFixture f;
  AddGameStateSections(f.engine);
  struct Case {
    float time;
    nlohmann::json shown;
  };
  // JSON has no literal for the first three values, so they are expected as strings. The last row
  // checks that an ordinary number stays a number.
  const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), "NaN"},
                        {std::numeric_limits<float>::infinity(), "Infinity"},
                        {-std::numeric_limits<float>::infinity(), "-Infinity"},
                        {12.3f, 12.3}};
  for (const Case& c : cases) {
    f.state.time = c.time;
    nlohmann::json out;
    f.engine.diagnostics().Fill(f.engine, out);
    EXPECT_EQ(out["game"]["time"], c.shown) << c.shown;
  }
}

}  // namespace
