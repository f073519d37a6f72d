// The living world from outside, in headless scripted runs of the program: water and lava making
// stone, one step into lava, a TNT blast and a save just after it, the cells a blast takes, laid
// and thrown eggs, chickens that neither carry the figure nor walk slower than 3 units a second,
// the figure walking off the edge of the world, and the same seed and script giving the same
// chickens.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/saved_game_run.h"

namespace {

struct LivingWorldRun : SavedGameRun {
  LivingWorldRun() { prefix_ = "creatures-run-"; }
};

// Water at x 0 and lava at x 3.2 with a free cell between; beyond them water touching lava. The
// cell turns to stone 3 s after the load that creates both, comes back 3 s after each check that
// found it broken, and water touching lava makes none.
TEST_F(LivingWorldRun, WaterAndLavaMakeStoneBetweenThemAgainAfterItIsBroken) {
  ImportSave(10, "40|0|1.6/39|3.2|1.6/40|9.6|1.6/39|11.2|1.6", -1.6f, 2.4f);
  ASSERT_TRUE(Play("wait 2.9\ndump " + Path("a.json") + "\nwait 0.2\ndump " + Path("b.json") +
                   "\nclick 1.6 1.6\nwait 0.1\ndump " + Path("c.json") + "\nwait 2.7\ndump " +
                   Path("d.json") + "\nwait 0.2\ndump " + Path("e.json") + "\n"));
  EXPECT_TRUE(Named(ReadJson("a.json"), "stone(Clone)").empty());
  EXPECT_TRUE(Has(ReadJson("b.json"), "stone(Clone)", 1.6f, 1.6f));
  EXPECT_TRUE(Named(ReadJson("c.json"), "stone(Clone)").empty());  // broken by the click
  EXPECT_TRUE(Named(ReadJson("d.json"), "stone(Clone)").empty());  // 5.9 s
  const auto e = ReadJson("e.json");                               // 6.1 s
  EXPECT_EQ(Named(e, "stone(Clone)").size(), 1u);
  EXPECT_TRUE(Has(e, "stone(Clone)", 1.6f, 1.6f));
  EXPECT_EQ(Played(e, "break"), 1);
}

// A TNT placed 75.5 s into the game beside stone, a chest, a door and a chicken, the figure 3.2
// units away: at 79.1 s all four are gone with no drops, health is 35 lower, the figure was thrown
// away and the sound played. The autosave at 80 s, a second after the blast, holds no TNT: the
// game loaded from it has no second blast.
TEST_F(LivingWorldRun, ATntBlastAndASaveJustAfterItLoadedWithoutASecondBlast) {
  ImportSave(12, "6|1.6|1.6/9|-1.6|1.6/38|0|3.2/-1|3.2|1.6/6|4.8|1.6/6|4.8|3.2", -3.2f, 2.4f,
             "tnt|1|35");
  ASSERT_TRUE(Play("wait 75.5\nclick 0 1.6\nwait 3.45\ndump " + Path("a.json") + "\nwait 0.15\n" +
                   "dump " + Path("b.json") + "\nwait 1.5\n"));
  const auto a = ReadJson("a.json");
  const auto b = ReadJson("b.json");
  ASSERT_EQ(Named(a, "tnt(Clone)").size(), 1u);
  EXPECT_EQ(Named(a, "tnt(Clone)")[0]["lit"], true);
  EXPECT_TRUE(Has(a, "stone(Clone)", 1.6f, 1.6f));
  EXPECT_EQ(Named(a, "chest(Clone)").size(), 1u);
  EXPECT_EQ(Named(a, "door(Clone)").size(), 1u);
  EXPECT_EQ(Named(a, "chicken(Clone)").size(), 1u);
  EXPECT_EQ(Played(a, "explosion"), 0);

  EXPECT_TRUE(Named(b, "tnt(Clone)").empty());
  EXPECT_FALSE(Has(b, "stone(Clone)", 1.6f, 1.6f));
  EXPECT_TRUE(Named(b, "chest(Clone)").empty());
  EXPECT_TRUE(Named(b, "door(Clone)").empty());
  EXPECT_TRUE(Named(b, "chicken(Clone)").empty());
  EXPECT_TRUE(b["game"]["looseItems"].empty());
  EXPECT_FLOAT_EQ(b["game"]["player"]["health"].get<float>(),
                  a["game"]["player"]["health"].get<float>() - 35);
  EXPECT_LT(b["game"]["player"]["x"].get<float>(), a["game"]["player"]["x"].get<float>());
  EXPECT_EQ(Played(b, "explosion"), 1);

  const auto end = ReadJson("end.json");
  ASSERT_EQ(end["game"]["notifications"].size(), 1u);
  EXPECT_EQ(end["game"]["notifications"][0]["message"], "GAME SAVED");
  const std::string saved = "/" + Store()["saveData"].get<std::string>();
  EXPECT_EQ(saved.find("/35|"), std::string::npos) << saved;

  ASSERT_TRUE(Play("wait 5\n", "loaded.json"));
  const auto loaded = ReadJson("loaded.json");
  EXPECT_EQ(Played(loaded, "explosion"), 0);
  EXPECT_TRUE(Named(loaded, "tnt(Clone)").empty());
  EXPECT_FLOAT_EQ(loaded["game"]["player"]["health"].get<float>(),
                  end["game"]["player"]["health"].get<float>());
}

// The walk key held for 0.8 s into lava, the figure starting at x 0 and reaching it after about
// half a second: one touch, one burn of 18 to 21 and one cry, and the throw wins over the walk and
// leaves the figure on its own side, at 60 frames a second and at a window's 240. Before, the walk
// held the figure in the lava wall (burnt every 2-3 frames, two cries a frame for the two cells,
// dead in 7 frames) and carried it across the lava cell of the floor; at 240 frames a second the
// glide after the throw was a quarter as long and left the figure on the lava's edge.
TEST_F(LivingWorldRun, OneStepIntoLavaWithTheWalkKeyHeldBurnsOnceAndThrowsTheFigureBack) {
  constexpr const char* kWall = "39|-4.8|1.6/39|-4.8|3.2";
  constexpr const char* kFloor = "39|-6.4|0/0|-8|0/0|-9.6|0/0|-11.2|0";
  const struct {
    const char* name;
    int ground;           // grass from -ground to ground
    const char* records;  // the lava, and the ground beyond it
    float edge;           // the lava's side towards the figure
    const char* options;
  } cases[] = {{"a lava wall two cells high", 12, kWall, -4.0f, ""},
               {"a lava cell in the floor", 3, kFloor, -5.6f, ""},
               {"a lava wall at 240 frames a second", 12, kWall, -4.0f, " --frame-dt 0.004166667"},
               {"a lava cell in the floor at 240 frames a second", 3, kFloor, -5.6f,
                " --frame-dt 0.004166667"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ImportSave(k.ground, k.records, 0, 2.4f);
    ASSERT_TRUE(
        Play("wait 1.2\nkey down left\nwait 0.8\nkey up left\nwait 1.5\n", "end.json", k.options));
    const auto end = ReadJson("end.json");
    EXPECT_EQ(Played(end, "hurt1") + Played(end, "hurt2"), 1);
    const float health = end["game"]["player"]["health"].get<float>();
    EXPECT_GE(health, 100 - 21);
    EXPECT_LE(health, 100 - 18);
    EXPECT_EQ(end["game"]["globalFinish"], false);
    EXPECT_GT(end["game"]["player"]["x"].get<float>(), k.edge);
  }
}

// A chicken in a pen three cells wide, for 200 s: the eggs it lays fall through it and lie on the
// ground (grass tops at 0.79, an egg is 0.6 high), none on its back. Before, each egg was made
// inside the chicken's collider and pushed on top of it: two eggs rode it at y 2.12.
TEST_F(LivingWorldRun, LaidEggsFallThroughTheChickenAndLieOnTheGround) {
  ImportSave(12, "6|-3.2|1.6/6|-3.2|3.2/6|3.2|1.6/6|3.2|3.2/-1|0|1.6", -8, 2.4f);
  ASSERT_TRUE(Play("wait 200\n"));
  const auto end = ReadJson("end.json");
  ASSERT_EQ(Named(end, "chicken(Clone)").size(), 1u);
  const auto& items = end["game"]["looseItems"];
  EXPECT_EQ(items.size(), 2u);
  for (const auto& egg : items) {
    EXPECT_EQ(egg["itemName"], "egg");
    EXPECT_NEAR(egg["y"].get<float>(), 0.79f + 0.3f, 0.02f);
    EXPECT_GT(egg["x"].get<float>(), -2.4f);  // inside the pen
    EXPECT_LT(egg["x"].get<float>(), 2.4f);
  }
}

// The figure dropped onto a row of seven chickens falls through them and stands on the ground
// (its centre 2.3 above the grass row), as it does after walking along the row. Before, it
// stood on their backs at y 3.3.
TEST_F(LivingWorldRun, TheFigureIsNeverCarriedByARowOfChickens) {
  std::string row;
  for (int i = -3; i <= 3; ++i) row += "-1|" + Coord(static_cast<float>(i) * 1.6f) + "|1.6/";
  ImportSave(12, row, -3.2f, 5);
  ASSERT_TRUE(Play("wait 1.5\ndump " + Path("landed.json") +
                   "\nkey down right\nwait 0.5\nkey up right\nwait 0.2\n"));
  const auto landed = ReadJson("landed.json")["game"];
  const auto end = ReadJson("end.json")["game"];
  EXPECT_EQ(Named(ReadJson("end.json"), "chicken(Clone)").size(), 7u);
  EXPECT_NEAR(landed["player"]["y"].get<float>(), 2.3f, 0.05f);
  EXPECT_NEAR(end["player"]["y"].get<float>(), 2.3f, 0.05f);
  EXPECT_GT(end["player"]["x"].get<float>(), 0);
}

// A TNT in the middle of an 11 x 11 square of stone: the blast takes what its circle of radius 4
// touches, the 5 x 5 square around it (24 stones). The four stones 4.8 straight out have their
// near edge 4.01 away and stay. Before, Box2D's collision skin of 0.01 took those too: 28.
TEST_F(LivingWorldRun, ABlastTakesTheTwentyFourStonesItsCircleTouches) {
  std::string square;
  for (int i = -5; i <= 5; ++i) {
    for (int j = 1; j <= 11; ++j) {
      const std::string at =
          Coord(1.6f * static_cast<float>(i)) + "|" + Coord(1.6f * static_cast<float>(j));
      square += (i == 0 && j == 6 ? "35|" : "6|") + at + "/";
    }
  }
  ImportSave(16, square, -20, 2.4f);
  ASSERT_TRUE(Play("wait 3\ndump " + Path("before.json") + "\nwait 1\n"));
  const auto before = ReadJson("before.json");
  const auto end = ReadJson("end.json");
  ASSERT_EQ(Named(before, "stone(Clone)").size(), 120u);
  EXPECT_EQ(Played(end, "explosion"), 1);
  EXPECT_EQ(Named(end, "stone(Clone)").size(), 120u - 24u);
  for (int i = -2; i <= 2; ++i) {
    for (int j = 4; j <= 8; ++j)
      EXPECT_FALSE(
          Has(end, "stone(Clone)", 1.6f * static_cast<float>(i), 1.6f * static_cast<float>(j)))
          << i << "," << j;
  }
}

// A chicken on a long flat floor, its place dumped every 0.1 s for 10 s. Its place is the last
// physics step's (every 0.02 s), so with one step a frame each tenth of a walk covers 0.3 units,
// and at 60 or 240 frames a second a whole walk comes to 3 units a second within one step's
// travel (0.06). Before, the floor's friction took speed off in every physics step: 2.84 at 60
// frames a second, 2.76 at 240.
TEST_F(LivingWorldRun, AChickenWalksAtThreeUnitsASecond) {
  const struct {
    const char* name;
    const char* options;
    bool everyTenth;  // each tenth of a second measured on its own
  } cases[] = {{"a physics step a frame", " --frame-dt 0.02", true},
               {"60 frames a second", "", false},
               {"240 frames a second", " --frame-dt 0.004166667", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ImportSave(40, "-1|0|1.6", -30, 2.4f);
    std::string script;
    constexpr int kDumps = 100;
    for (int i = 0; i < kDumps; ++i)
      script += "wait 0.1\ndump " + Path("c" + std::to_string(i) + ".json") + "\n";
    ASSERT_TRUE(Play(script, "end.json", k.options));
    struct Sample {
      double t;
      float x;
      int dir;  // 0 standing
    };
    std::vector<Sample> samples;
    for (int i = 0; i < kDumps; ++i) {
      const auto d = ReadJson("c" + std::to_string(i) + ".json");
      const auto chickens = Named(d, "chicken(Clone)");
      ASSERT_EQ(chickens.size(), 1u);
      samples.push_back({d["gameTime"].get<double>(), chickens[0]["x"].get<float>(),
                         chickens[0]["go"].get<bool>() ? chickens[0]["dir"].get<int>() : 0});
    }
    // Each walk, without its first and last samples (it may have begun or ended between them).
    int measured = 0;
    for (size_t i = 0; i < samples.size();) {
      size_t j = i;
      while (j + 1 < samples.size() && samples[j + 1].dir == samples[i].dir) ++j;
      if (samples[i].dir != 0 && j >= i + 3) {
        const Sample &a = samples[i + 1], &b = samples[j - 1];
        const float want = 3.0f * static_cast<float>(a.dir);
        if (k.everyTenth) {
          for (size_t n = i + 1; n < j - 1; ++n, ++measured)
            EXPECT_NEAR((samples[n + 1].x - samples[n].x) / (samples[n + 1].t - samples[n].t), want,
                        0.001)
                << samples[n].t;
        } else if (b.t - a.t >= 0.6) {
          ++measured;
          EXPECT_NEAR((b.x - a.x) / (b.t - a.t), want, 0.061 / (b.t - a.t)) << a.t;
        }
      }
      i = j + 1;
    }
    EXPECT_GE(measured, 2);
  }
}

TEST_F(LivingWorldRun, TwoTntWithinReachMakeOneBlast) {
  ImportSave(8, "35|0|1.6/35|3.2|1.6", -8, 2.4f);
  ASSERT_TRUE(Play("wait 4\n"));
  const auto end = ReadJson("end.json");
  EXPECT_EQ(Played(end, "explosion"), 1);
  EXPECT_TRUE(Named(end, "tnt(Clone)").empty());
}

// Forty eggs thrown with the drop button, one every half second: none is left, about one in four
// hatched, and the autosave at 80 s holds a chicken record for each chicken hatched.
TEST_F(LivingWorldRun, FortyThrownEggsHatchAboutTenChickensThatTheNextSaveHolds) {
  ImportSave(40, "", 0, 2.4f, "egg|40|54");
  std::string script = "wait 1.2\npress DropButton\nwait 0.05\ndump " + Path("thrown.json") + "\n";
  for (int i = 1; i < 40; ++i) script += "wait 0.5\npress DropButton\n";
  script += "wait 3\ndump " + Path("after.json") + "\nwait 56\n";
  ASSERT_TRUE(Play(script));
  // An egg in flight shows it was thrown and has not met its block yet.
  const auto thrown = ReadJson("thrown.json")["game"]["looseItems"];
  ASSERT_EQ(thrown.size(), 1u);
  EXPECT_EQ(thrown[0]["itemName"], "egg");
  EXPECT_EQ(thrown[0]["dropped"], true);
  EXPECT_EQ(thrown[0]["triedCrack"], false);

  const auto after = ReadJson("after.json");
  EXPECT_TRUE(after["game"]["looseItems"].empty());
  EXPECT_EQ(after["game"]["inventory"][0]["size"], 0);
  const size_t hatched = Named(after, "chicken(Clone)").size();
  EXPECT_GE(hatched, 4u);
  EXPECT_LE(hatched, 17u);
  for (const auto& ch : Named(after, "chicken(Clone)")) {
    EXPECT_TRUE(ch.contains("go"));
    EXPECT_TRUE(ch["dir"] == -1 || ch["dir"] == 1);
  }
  const std::string saved = "/" + Store()["saveData"].get<std::string>();
  size_t records = 0;
  for (size_t at = 0; (at = saved.find("/-1|", at)) != std::string::npos; ++at) ++records;
  EXPECT_EQ(records, Named(ReadJson("end.json"), "chicken(Clone)").size());
  EXPECT_GE(records, hatched - 1);  // a chicken may have walked off the ground since
}

// The figure walks off the end of the ground: it falls into the kill zone, the game ends with the
// end screen and the saved game is removed.
TEST_F(LivingWorldRun, WalkingOffTheEdgeOfTheWorldEndsTheGame) {
  ImportSave(2, "", 0, 2.4f);
  ASSERT_TRUE(Play("wait 1.2\nkey down right\nwait 5\n"));
  const auto end = ReadJson("end.json")["game"];
  EXPECT_EQ(end["globalFinish"], true);
  EXPECT_EQ(end["player"]["active"], false);
  EXPECT_EQ(end["panels"]["gameEndUI"], true);
  EXPECT_EQ(Store().count("saveData"), 0u);
}

// A new game's chickens, walking for 35 s: two runs with the same seed and script give the same
// dump, byte for byte, and the chickens have moved.
TEST_F(LivingWorldRun, TheSameSeedAndScriptGiveTheSameChickens) {
  Write("play.txt", "wait 0.1\ndump " + Path("start.json") + "\nwait 35\n");
  std::string dumps[2];
  for (int i = 0; i < 2; ++i) {
    const auto r = RunGame("--headless --store " + Path("n" + std::to_string(i) + ".db") +
                           " --seed 7 --scene Level --script " + Path("play.txt") +
                           " --dump-state " + Path("end.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(Path("end.json"));
    dumps[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  const auto start = Named(ReadJson("start.json"), "chicken(Clone)");
  const auto end = Named(nlohmann::json::parse(dumps[0]), "chicken(Clone)");
  ASSERT_FALSE(start.empty());
  ASSERT_EQ(start.size(), end.size());
  bool moved = false;
  for (size_t i = 0; i < start.size(); ++i) moved = moved || start[i]["x"] != end[i]["x"];
  EXPECT_TRUE(moved);
}

}  // namespace
