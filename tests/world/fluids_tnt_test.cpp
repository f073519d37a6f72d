// Water and lava making stone between them, TNT and its blast, and the kill zone below the world.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/kinds.h"
#include "inventory/chest.h"
#include "platform/audio/audio.h"
#include "platform/objects/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/settings_store.h"
#include "support/real_level_fixture.h"
#include "world/tnt.h"

namespace {

constexpr float kCell = 1.6f;

struct Blocks : RealLevelFixture {
  explicit Blocks(Vec2 figure = {-40, 20}) {
    LoadEmptyLevel(figure);
    engine->audio().ClearHistory();
  }
  Object* Put(Kind k, float x, float y) { return Place(Code(k), x, y); }
  // The world's copy of the kind at (x, y), if any.
  Object* At(Kind k, float x, float y) const {
    for (Object* o : WorldNamed(std::string(CloneName(k)))) {
      const Vec3 p = o->position();
      if (std::fabs(p.x - x) < 0.01f && std::fabs(p.y - y) < 0.01f && !o->destroyPending())
        return o;
    }
    return nullptr;
  }
  size_t Count(Kind k) const { return WorldNamed(std::string(CloneName(k))).size(); }
  size_t Sounds(const std::string& clip) const {
    size_t n = 0;
    for (const SoundPlay& s : engine->audio().history()) n += s.clip == clip ? 1 : 0;
    return n;
  }
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60))); }
  void Reload() {
    c->SaveGame();
    store->SetInt("globalLoaded", 1);
    Load("Level");
    engine->audio().ClearHistory();
  }
};

// ---------------------------------------------------------------- water and lava

// Which pairs make stone, and where: the lava's strip finds water in its own row two cells away,
// the water's circle finds lava within 2.5 units; the stone goes halfway between them in the
// water's row, when nothing is there, 3 s after the second of the two is created.
TEST(WaterAndLava, MakeStoneHalfwayWhenTheCellBetweenThemIsFree) {
  const struct {
    const char* what;
    Vec2 water, lava;
    bool lavaFirst;
    std::optional<Vec2> stone;
  } cases[] = {
      {"lava to the right, placed first", {0, kCell}, {2 * kCell, kCell}, true, Vec2{kCell, kCell}},
      {"lava to the right, placed second",
       {0, kCell},
       {2 * kCell, kCell},
       false,
       Vec2{kCell, kCell}},
      {"lava to the left", {0, kCell}, {-2 * kCell, kCell}, false, Vec2{-kCell, kCell}},
      {"touching", {0, kCell}, {kCell, kCell}, false, std::nullopt},
      {"touching, lava first", {0, kCell}, {kCell, kCell}, true, std::nullopt},
      {"lava up a row and right, placed second",
       {0, kCell},
       {kCell, 2 * kCell},
       false,
       std::nullopt},
      {"lava up a row and right, placed first", {0, kCell}, {kCell, 2 * kCell}, true, std::nullopt},
      {"lava up a row, two cells right", {0, kCell}, {2 * kCell, 2 * kCell}, true, std::nullopt},
      {"three cells apart", {0, kCell}, {3 * kCell, kCell}, false, std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Blocks f;
    const Vec2 first = k.lavaFirst ? k.lava : k.water;
    const Vec2 second = k.lavaFirst ? k.water : k.lava;
    f.Put(k.lavaFirst ? Kind::Lava : Kind::Water, first.x, first.y);
    f.Seconds(1);
    f.Put(k.lavaFirst ? Kind::Water : Kind::Lava, second.x, second.y);
    f.Frames(179);  // 2.98 s
    EXPECT_EQ(f.Count(Kind::Stone), 0u);
    f.Frames(2);  // 3.02 s
    if (k.stone) {
      ASSERT_EQ(f.Count(Kind::Stone), 1u);
      EXPECT_NE(f.At(Kind::Stone, k.stone->x, k.stone->y), nullptr);
    } else {
      EXPECT_EQ(f.Count(Kind::Stone), 0u);
    }
    f.Seconds(6);
    EXPECT_EQ(f.Count(Kind::Stone), k.stone ? 1u : 0u);  // a taken midpoint stays as it is
  }
}

// Broken, the stone comes back at the next check; anything in the cell (here a loose item held
// there) keeps it from coming, until it is gone.
TEST(WaterAndLava, TheStoneComesBackEveryThreeSecondsWhenTheCellIsFree) {
  Blocks f;
  f.Put(Kind::Water, 0, kCell);
  f.Put(Kind::Lava, 2 * kCell, kCell);
  f.Frames(181);
  Object* stone = f.At(Kind::Stone, kCell, kCell);
  ASSERT_NE(stone, nullptr);
  f.engine->Destroy(stone);
  f.Frames(1);
  EXPECT_EQ(f.Count(Kind::Stone), 0u);
  f.Frames(177);  // 5.98 s
  EXPECT_EQ(f.Count(Kind::Stone), 0u);
  f.Frames(2);  // 6.02 s
  stone = f.At(Kind::Stone, kCell, kCell);
  ASSERT_NE(stone, nullptr);

  f.engine->Destroy(stone);
  f.Frames(1);
  Object* item =
      f.engine->Instantiate(*f.c->itemsOri->child(Index(Kind::Dirt)), Vec3{kCell, kCell, 0});
  item->SetActive(true);
  item->GetComponent<Rigidbody>()->SetGravityScale(0);
  f.Frames(178);  // the check at 9 s finds the item
  EXPECT_EQ(f.Count(Kind::Stone), 0u);
  f.engine->Destroy(item);
  f.Seconds(3);  // 12 s
  EXPECT_NE(f.At(Kind::Stone, kCell, kCell), nullptr);
}

// Once either block is gone the routine ends for good.
TEST(WaterAndLava, TheRoutineEndsWhenEitherBlockIsGone) {
  for (const Kind gone : {Kind::Lava, Kind::Water}) {
    SCOPED_TRACE(kinds::kAll[Index(gone)].id);
    Blocks f;
    const size_t idle = f.engine->routineCount();
    Object* water = f.Put(Kind::Water, 0, kCell);
    Object* lava = f.Put(Kind::Lava, 2 * kCell, kCell);
    EXPECT_EQ(f.engine->routineCount(), idle + 1);
    f.Seconds(1);
    f.engine->Destroy(gone == Kind::Lava ? lava : water);
    f.Seconds(9);
    EXPECT_EQ(f.Count(Kind::Stone), 0u);
    EXPECT_EQ(f.engine->routineCount(), idle);
  }
}

TEST(WaterAndLava, ALoadedPairFindsEachOtherAgain) {
  Blocks f;
  f.Put(Kind::Water, 0, kCell);
  f.Put(Kind::Lava, 2 * kCell, kCell);
  f.Seconds(1);
  f.Reload();
  f.Frames(178);
  EXPECT_EQ(f.Count(Kind::Stone), 0u);
  f.Frames(3);
  EXPECT_NE(f.At(Kind::Stone, kCell, kCell), nullptr);
}

// ---------------------------------------------------------------- TNT

// A TNT on a strip of grass with stone, a full chest, a door and a chicken around it and the figure
// standing 3 units away.
struct Blast : Blocks {
  Object* tnt = nullptr;
  ObjRef stone, chest, door, chicken, wall;
  Blast() : Blocks({-3, kCell / 2 + 1.55f}) {
    for (int i = -6; i <= 6; ++i) Put(Kind::Grass, static_cast<float>(i) * kCell, 0);
    // A wall that keeps the chicken in reach, itself just out of it.
    wall = Put(Kind::Stone, 5.7f, kCell);
    stone = Put(Kind::Stone, kCell, kCell);
    chest = Put(Kind::Chest, -kCell, kCell);
    chest->GetComponent<Chest>()->Set(0, "coal", 5, Code(Kind::Coal));
    door = Put(Kind::Door, 0, 2 * kCell);
    Object* t = c->animalsFolder->child(kinds::kChickenTemplate);
    chicken = engine->Instantiate(*t, Vec3{2 * kCell, kCell, 0}, c->blocksCreated.get());
    chicken->SetActive(true);
    tnt = Put(Kind::Tnt, 0, kCell);
  }
};

TEST(TntBlast, ExplodesAfterThreeAndAHalfSecondsRemovingAllAroundAndHurtingTheFigure) {
  Blast f;
  ObjRef tnt = f.tnt;
  const float health = f.playerState().health;
  EXPECT_TRUE(f.tnt->GetComponent<Tnt>()->lit);
  f.Frames(209);  // 3.48 s
  EXPECT_TRUE(f.stone && f.chest && f.door && f.chicken);
  EXPECT_EQ(f.Sounds("explosion"), 0u);
  f.Frames(7);  // 3.6 s
  EXPECT_FALSE(f.stone || f.chest || f.door || f.chicken);
  EXPECT_TRUE(f.wall);
  EXPECT_TRUE(f.LooseItems().empty());        // nothing dropped
  EXPECT_EQ(f.Count(Kind::Grass), 13u - 5u);  // the ground within 4 units went too
  EXPECT_FLOAT_EQ(f.playerState().health, health - 35);
  EXPECT_LT(f.player()->GetComponent<Rigidbody>()->velocity().x, -1);  // thrown away, to the left
  EXPECT_EQ(f.Sounds("explosion"), 1u);
  EXPECT_GE(f.Sounds("hurt1") + f.Sounds("hurt2"), 1u);
  // The spent TNT has left the world at once; the effect shows where it was.
  ASSERT_TRUE(tnt);
  EXPECT_EQ(tnt->parent(), nullptr);
  EXPECT_EQ(f.Count(Kind::Tnt), 0u);
  EXPECT_FALSE(tnt->GetComponent<Collider>()->enabled());
  Object* effect = f.engine->FindByName("explosion(Clone)");
  ASSERT_NE(effect, nullptr);
  EXPECT_FLOAT_EQ(effect->position().x, 0);
  EXPECT_FLOAT_EQ(effect->position().y, kCell);
  f.Seconds(2.1);
  EXPECT_FALSE(tnt);
  EXPECT_EQ(f.engine->FindByName("explosion(Clone)"), nullptr);
}

// A save in the 2 s after a blast holds no TNT: loaded again, nothing explodes.
TEST(TntBlast, ASaveJustAfterTheBlastIsLoadedWithoutASecondBlast) {
  Blast f;
  f.Seconds(4.6);
  const float health = f.playerState().health;
  f.c->SaveGame();
  // No record of the saved world is a TNT (code 35).
  const std::string save = "/" + f.store->GetString("saveData", "");
  EXPECT_EQ(save.find("/35|"), std::string::npos) << save;
  EXPECT_NE(save.find("/0|"), std::string::npos) << save;  // the grass out of reach is there
  f.Reload();
  EXPECT_FLOAT_EQ(f.playerState().health, health);
  f.Seconds(5);
  EXPECT_EQ(f.Sounds("explosion"), 0u);
  EXPECT_EQ(f.engine->FindByName("explosion(Clone)"), nullptr);
  EXPECT_FLOAT_EQ(f.playerState().health, health);
}

TEST(TntBlast, ALoadedTntIsLitAndExplodesThreeAndAHalfSecondsLater) {
  Blocks f;
  f.Put(Kind::Tnt, 0, kCell);
  f.Seconds(1);
  f.Reload();
  ASSERT_EQ(f.Count(Kind::Tnt), 1u);
  f.Frames(209);
  EXPECT_EQ(f.Sounds("explosion"), 0u);
  f.Frames(3);
  EXPECT_EQ(f.Sounds("explosion"), 1u);
  EXPECT_EQ(f.Count(Kind::Tnt), 0u);
}

TEST(TntBlast, ABrokenTntNeverExplodes) {
  Blocks f;
  Object* tnt = f.Put(Kind::Tnt, 0, kCell);
  f.Seconds(1);
  f.engine->Destroy(tnt);
  f.Seconds(4);
  EXPECT_EQ(f.Sounds("explosion"), 0u);
  EXPECT_EQ(f.engine->FindByName("explosion(Clone)"), nullptr);
}

// The first TNT to explode removes another within reach, which never explodes: lit together or
// one after the other.
TEST(TntBlast, TwoTntWithinReachMakeOneBlast) {
  for (double gap : {0.0, 1.0}) {
    SCOPED_TRACE(gap);
    Blocks f;
    ObjRef first = f.Put(Kind::Tnt, 0, kCell);
    f.Seconds(gap);
    ObjRef second = f.Put(Kind::Tnt, 2 * kCell, kCell);
    f.Seconds(6);
    EXPECT_EQ(f.Sounds("explosion"), 1u);
    EXPECT_FALSE(first || second);
    EXPECT_EQ(f.Count(Kind::Tnt), 0u);
  }
}

TEST(TntBlast, TheSoundFollowsTheSoundSetting) {
  for (bool sound : {true, false}) {
    SCOPED_TRACE(sound);
    Blocks f;
    f.state.globalSound = sound;
    f.Put(Kind::Tnt, 0, kCell);
    f.Seconds(3.6);
    EXPECT_EQ(f.Sounds("explosion"), sound ? 1u : 0u);
    EXPECT_NE(f.engine->FindByName("explosion(Clone)"), nullptr);
  }
}

// Only the world's objects, loose items and chickens are destroyed: the scene's own objects with
// colliders (the kill zone, anything else) and every part of the figure stay.
TEST(TntBlast, SparesTheScenesOwnObjectsAndTheFigure) {
  Blocks f({2, 0});
  Object* kill = f.engine->FindByName("DeleteArea");
  ASSERT_NE(kill, nullptr);
  kill->SetPosition({0, -3.2f, 0});  // its top 2.2 below the TNT, clear of the figure's feet
  Object* marker = f.engine->CreateObject("Marker");
  marker->SetPosition({-2, 0, 0});
  marker->AddComponent<BoxCollider>(Vec2{1, 1});
  Object* visor = f.engine->CreateObject("Visor", f.player());
  visor->SetLocalPosition({0, 1, 0});
  visor->AddComponent<BoxCollider>(Vec2{0.3f, 0.3f})->SetTrigger(true);
  Object* item = f.engine->Instantiate(*f.c->itemsOri->child(Index(Kind::Dirt)), Vec3{0, 1, 0});
  item->SetActive(true);
  item->GetComponent<Rigidbody>()->SetGravityScale(0);
  ObjRef loose = item;
  f.Put(Kind::Tnt, 0, 0);
  f.Seconds(3.6);
  EXPECT_EQ(f.Sounds("explosion"), 1u);
  EXPECT_FALSE(loose);
  EXPECT_NE(f.engine->FindByName("DeleteArea"), nullptr);
  EXPECT_NE(f.engine->FindByName("Marker"), nullptr);
  EXPECT_NE(f.player()->child(f.player()->childCount() - 1), nullptr);
  EXPECT_EQ(f.player()->child(f.player()->childCount() - 1)->name, "Visor");
  for (Object* part : f.player()->children()) EXPECT_FALSE(part->destroyPending()) << part->name;
  EXPECT_TRUE(f.player()->activeSelf());
  EXPECT_FLOAT_EQ(f.playerState().health, 100 - 35);
}

// A fence post in the blast takes its connector with it even when the connector lies just outside
// the blast; the post beyond stays.
TEST(TntBlast, AFencePostTakesItsConnectorsWithIt) {
  Blocks f;
  ObjRef near = f.Put(Kind::WoodFence, 0, 3 * kCell);
  ObjRef far = f.Put(Kind::WoodFence, kCell, 3 * kCell);
  ObjRef link = f.Put(Kind::WoodFence2, kCell / 2, 3 * kCell);
  f.Put(Kind::Tnt, -1, 0.3f);
  f.Seconds(3.6);
  ASSERT_EQ(f.Sounds("explosion"), 1u);
  EXPECT_FALSE(near);
  EXPECT_FALSE(link);
  EXPECT_TRUE(far);
}

// ---------------------------------------------------------------- the kill zone

TEST(KillZone, RemovesEverythingButTheFigureThatFallsIntoIt) {
  for (const char* what : {"item", "egg", "chicken"}) {
    SCOPED_TRACE(what);
    Blocks f;
    f.engine->FindByName("DeleteArea")->SetPosition({0, -6, 0});
    Object* o = nullptr;
    if (std::string(what) == "chicken") {
      o = f.engine->Instantiate(*f.c->animalsFolder->child(kinds::kChickenTemplate), Vec3{0, 0, 0},
                                f.c->blocksCreated.get());
    } else {
      const Kind k = std::string(what) == "egg" ? Kind::Egg : Kind::Dirt;
      o = f.engine->Instantiate(*f.c->itemsOri->child(Index(k)), Vec3{0, 0, 0});
    }
    o->SetActive(true);
    ObjRef ref = o;
    f.Seconds(1.5);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(f.state.globalFinish);
  }
}

TEST(KillZone, TheFigureFallingIntoItEndsTheGame) {
  Blocks f({0, 0});
  f.c->SaveGame();
  ASSERT_TRUE(f.store->HasKey("saveData"));
  f.engine->FindByName("DeleteArea")->SetPosition({0, -6, 0});
  f.player()->GetComponent<Rigidbody>()->SetGravityScale(1);
  f.Seconds(2);
  EXPECT_TRUE(f.state.globalFinish);
  EXPECT_FALSE(f.player()->activeSelf());
  EXPECT_FALSE(f.store->HasKey("saveData"));
  EXPECT_TRUE(f.c->gameEndUI->activeSelf());
}

}  // namespace
