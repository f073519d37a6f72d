// Chickens (the walk-and-pause cycle, facing, laying) and eggs (thrown ones crack on the first
// block and sometimes hatch; laid ones never crack; an egg is picked up or cracked, never both).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kinds.h"
#include "core/level_fixture.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/settings_store.h"
#include "platform/ui/animator.h"
#include "support/rate_band.h"
#include "support/real_level_fixture.h"
#include "world/chicken.h"
#include "world/egg.h"
#include "world/item_info.h"

namespace {

constexpr float kCell = 1.6f;
constexpr double kFrame = 1.0 / 60.0;

// Tells, when its egg is finally destroyed, whether the egg had cracked.
struct CrackSpy : Component {
  COMPONENT_CLONE(CrackSpy)
  bool* cracked = nullptr;
  void OnDestroy() override {
    if (const Egg* e = object().GetComponent<Egg>(); e && cracked) *cracked = e->triedCrack;
  }
};

struct Farm : RealLevelFixture {
  // A strip of grass from column `from` to `to` on row 0, the figure far to the left, out of the
  // way (it stands in the air, gravity off).
  explicit Farm(int from = -20, int to = 20) {
    LoadEmptyLevel({static_cast<float>(from - 10) * kCell, 20});
    for (int i = from; i <= to; ++i) Place(Code(Kind::Grass), static_cast<float>(i) * kCell, 0);
  }
  Object* AddChicken(float x, float y = kCell) {
    Object* t = c->animalsFolder->child(kinds::kChickenTemplate);
    Object* o = engine->Instantiate(*t, Vec3{x, y, 0}, c->blocksCreated.get());
    o->SetActive(true);
    return o;
  }
  Object* AddEgg(float x, float y, bool thrown) {
    Object* o = engine->Instantiate(*c->itemsOri->child(Index(Kind::Egg)), Vec3{x, y, 0});
    o->SetActive(true);
    o->GetComponent<Egg>()->dropped = thrown;
    return o;
  }
  std::vector<Object*> Eggs() const {
    std::vector<Object*> out;
    for (Object* o : LooseItems())
      if (o->GetComponent<Egg>()) out.push_back(o);
    return out;
  }
  size_t Chickens() const { return WorldNamed(std::string(kinds::kChickenClone)).size(); }
};

// One chicken watched frame by frame for a minute: every phase lasts as long as its draw allows,
// walks and stands alternate from a first pause, the triggers follow the phases, a walk moves the
// chicken at 3 units a second the way it faces, and a stand leaves it to come to rest.
TEST(ChickenWalk, PausesAndWalksInTurnFacingTheWayItGoes) {
  Farm f(-60, 60);
  Object* o = f.AddChicken(0);
  auto& ch = *o->GetComponent<Chicken>();
  auto& anim = *o->GetComponent<Animator>();
  EXPECT_FALSE(ch.go);
  EXPECT_EQ(ch.dir, -1);

  struct Phase {
    bool go;
    double start;
    int dir;
    float x;  // where it began
  };
  std::vector<Phase> phases{{false, 0, -1, o->position().x}};
  double t = 0;
  int walksChecked = 0;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    f.Frames(1);
    t += kFrame;
    const float x = o->position().x;
    if (ch.go != phases.back().go) {
      const Phase& last = phases.back();
      // A walk went its way at 3 units a second, less what the ground's friction takes within
      // each physics step.
      if (last.go) {
        const double length = t - last.start;
        const double went = (x - last.x) * static_cast<float>(last.dir);
        EXPECT_GT(went, 2.5 * length - 0.1) << t;
        EXPECT_LT(went, 3 * length + 0.1) << t;
        ++walksChecked;
      }
      phases.push_back({ch.go, t, ch.dir, x});
    }
    // The facing follows the drawn direction: the art faces left at a positive scale.
    if (ch.go) {
      EXPECT_EQ(o->localScale().x > 0, ch.dir < 0) << t;
      // Driven from the frame after the walk began (it begins after this frame's Update).
      if (t - phases.back().start > kFrame / 2) {
        EXPECT_FLOAT_EQ(o->GetComponent<Rigidbody>()->velocity().x, 3.0f * ch.dir) << t;
      }
    }
  }
  ASSERT_GE(phases.size(), 10u);  // a minute holds at least five walks
  EXPECT_GE(walksChecked, 5);
  bool bothWays = false;
  for (size_t i = 1; i + 1 < phases.size(); ++i) {
    const double length = phases[i + 1].start - phases[i].start;
    SCOPED_TRACE(testing::Message() << "phase " << i << " at " << phases[i].start);
    EXPECT_NE(phases[i].go, phases[i - 1].go);
    // Each phase: its drawn time, then one frame for the next routine to begin.
    if (phases[i].go) {
      EXPECT_GE(length, 0.5 - kFrame);
      EXPECT_LE(length, 1.8 + 2 * kFrame);
    } else {
      EXPECT_GE(length, 2.0 - kFrame);
      EXPECT_LE(length, 5.0 + 2 * kFrame);
    }
    bothWays = bothWays || (phases[i].go && phases[i].dir != phases[1].dir);
  }
  EXPECT_TRUE(bothWays);
  EXPECT_GE(phases[1].start, 0.8 - kFrame);
  EXPECT_LE(phases[1].start, 1.5 + 2 * kFrame);
  // One trigger per phase change, "walk" for a walk and "stay" for a stand, in that order.
  const auto& fired = anim.triggerHistory();
  ASSERT_EQ(fired.size(), phases.size() - 1);
  for (size_t i = 0; i < fired.size(); ++i)
    EXPECT_EQ(fired[i].name, phases[i + 1].go ? "walk" : "stay") << i;
  EXPECT_EQ(anim.currentClip(), ch.go ? "walk" : "stay");
}

// A chicken walking into a wall keeps pushing until its walk ends and still faces its way.
TEST(ChickenWalk, AWallStopsItButNotItsFacing) {
  Farm f;
  Object* o = f.AddChicken(0);
  for (int row = 1; row <= 2; ++row) {
    f.Place(Code(Kind::Stone), -kCell, static_cast<float>(row) * kCell);
    f.Place(Code(Kind::Stone), kCell, static_cast<float>(row) * kCell);
  }
  auto& ch = *o->GetComponent<Chicken>();
  int walkFrames = 0;
  for (int frame = 0; frame < 60 * 30; ++frame) {
    f.Frames(1);
    EXPECT_LT(std::fabs(o->position().x), 0.5f);
    if (ch.go) {
      ++walkFrames;
      EXPECT_EQ(o->localScale().x > 0, ch.dir < 0);
    }
  }
  EXPECT_GT(walkFrames, 60);
}

// Twenty chickens over two minutes: each tries every 30 to 49 s and lays half the time, so the
// first eggs come after 30 s; a laid egg falls onto the grass and lies there, whole.
// A chicken that has left the world (past its edge, or below where the kill zone could catch it)
// is removed at its next frame, as the kill zone removes one that falls into it; one on the
// ground stays.
TEST(ChickenWalk, AChickenOutsideTheWorldIsRemoved) {
  const struct {
    const char* where;
    Vec2 at;
    bool stays;
  } cases[] = {
      {"on the ground", {0, kCell}, true},
      {"far below the kill zone", {0, -1829}, false},
      {"past the world's right edge", {150.5f, 60}, false},
      {"past the left edge", {-500, kCell}, false},
      {"above the world", {0, 151}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.where);
    EXPECT_EQ(Chicken::InWorld(k.at), k.stays);
    Farm f;
    f.AddChicken(k.at.x, k.at.y);
    ASSERT_EQ(f.Chickens(), 1u);
    f.Frames(2);
    EXPECT_EQ(f.Chickens(), k.stays ? 1u : 0u);
  }
}

TEST(ChickenLaying, EggsComeAfterThirtySecondsAndLieWhole) {
  Farm f(-100, 100);
  for (int i = 0; i < 20; ++i) f.AddChicken(static_cast<float>(i * 6 - 57) * kCell);
  f.Frames(60 * 29);
  EXPECT_TRUE(f.Eggs().empty());
  f.Frames(60 * 91);
  const std::vector<Object*> eggs = f.Eggs();
  // 20 chickens try two to four times each in 120 s; half the tries lay.
  EXPECT_GE(eggs.size(), 10u);
  EXPECT_LE(eggs.size(), 50u);
  for (Object* egg : eggs) {
    const Egg& e = *egg->GetComponent<Egg>();
    EXPECT_FALSE(e.dropped);
    EXPECT_FALSE(e.triedCrack);
    EXPECT_GT(egg->position().y, kCell / 2);  // on the grass (or on a chicken)
  }
  EXPECT_EQ(f.Chickens(), 20u);
}

// A chicken tries for an egg 30 to 49 s after its last try and lays one half the time, so within
// its first minute only its first try can lay: half the chickens lay an egg by 50 s, a quarter by
// 40 s, none before 30 s and none between 50 and 60 s. Many chickens, each with nothing but its
// behaviour (no body, so nothing to simulate), enough that a chance of one in three or waits of 30
// to 59 s fall outside the bands.
TEST(ChickenLaying, EachTryComes30To49SecondsAfterTheLastAndLaysHalfTheTime) {
  LevelFixture f;
  f.controller->animalsFolder->child(0)->AddComponent<Chicken>();
  constexpr int kChickens = 2000;
  // In rows of 80 inside the world's bounds (a chicken outside them is removed).
  for (int i = 0; i < kChickens; ++i)
    f.PlaceChicken(kCell * static_cast<float>(i % 80 - 40), kCell * static_cast<float>(1 + i / 80));
  const double start = f.engine.time();
  const std::string egg = "item" + std::to_string(Index(Kind::Egg)) + "(Clone)";
  // The eggs laid by `seconds` after the chickens came (halfway between two whole seconds: the
  // waits are whole seconds).
  auto eggsBy = [&](double seconds) {
    while (f.engine.time() < start + seconds) f.engine.Frame(0.25);
    int64_t n = 0;
    for (const Object* o : f.engine.Roots()) n += o->name == egg ? 1 : 0;
    return n;
  };
  EXPECT_EQ(eggsBy(29.5), 0);
  EXPECT_TRUE(WithinRateBand(eggsBy(39.5), kChickens, 0.25));
  const int64_t firstTries = eggsBy(49.5);
  EXPECT_TRUE(WithinRateBand(firstTries, kChickens, 0.5));
  EXPECT_EQ(eggsBy(59.5), firstTries);
}

TEST(ChickenLaying, DropEggLaysAnUnthrownEggAtTheChicken) {
  Farm f;
  Object* o = f.AddChicken(3.2f);
  f.Frames(30);
  o->GetComponent<Chicken>()->DropEgg();
  const std::vector<Object*> eggs = f.Eggs();
  ASSERT_EQ(eggs.size(), 1u);
  EXPECT_FLOAT_EQ(eggs[0]->position().x, o->position().x);
  EXPECT_EQ(eggs[0]->parent(), nullptr);
  EXPECT_FALSE(eggs[0]->GetComponent<Egg>()->dropped);
}

// Only a thrown egg cracks, and only on a block: one that meets something else first (the figure's
// body, here standing in its way) is unaffected until it reaches the ground.
TEST(EggImpact, OnlyAThrownEggCracksAndOnlyOnABlock) {
  const struct {
    const char* what;
    bool thrown;
    bool cracks;
  } cases[] = {{"laid", false, false}, {"thrown", true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Farm f;
    Object* egg = f.AddEgg(4.8f, 6, k.thrown);
    ObjRef ref = egg;
    f.Frames(120);
    EXPECT_EQ(!ref, k.cracks);
    if (ref) {
      EXPECT_FALSE(egg->GetComponent<Egg>()->triedCrack);
    }
  }
}

// Thrown at the figure's side, the egg bounces off it in the air and cracks on the grass below.
TEST(EggImpact, AThrownEggThatHitsTheFigureFirstCracksOnTheGroundAfterwards) {
  Farm f;
  // A full inventory, so touching the figure does not take the egg.
  Inventory& inv = f.inventory();
  for (size_t i = 0; i < inv.size(); ++i) {
    inv.invName[i] = "stone";
    inv.invSize[i] = 1;
    inv.invIndex[i] = Code(Kind::Stone);
  }
  f.SetPlayer({0, kCell / 2 + 1.55f});
  Object* egg = f.AddEgg(-2, 2, true);
  egg->GetComponent<Rigidbody>()->SetVelocity({10, 0});
  ObjRef ref = egg;
  bool stoppedByFigure = false;
  for (int i = 0; i < 120 && ref; ++i) {
    f.Frames(1);
    if (!ref) break;
    const Vec3 p = egg->position();
    if (p.y > kCell / 2 + 0.4f && egg->GetComponent<Rigidbody>()->velocity().x < 2) {
      EXPECT_LT(p.x, -0.5f);  // beside the figure
      stoppedByFigure = true;
    }
  }
  EXPECT_TRUE(stoppedByFigure);
  EXPECT_FALSE(ref);  // cracked on the grass after the figure
}

// The figure's solid contact and the egg's contact with the ground begin in the same physics step:
// the egg either goes into the inventory or cracks, never both.
TEST(EggImpact, AnEggPickedUpInTheStepItCracksIsNotCrackedAndACrackedOneIsNotPickedUp) {
  Farm f;
  f.SetPlayer({0, kCell / 2 + 1.55f});               // standing on the grass
  const int32_t before = f.inventory().invSize[18];  // the starting eggs
  ASSERT_EQ(f.inventory().invName[18], "egg");
  // On the grass, inside the figure's body.
  Object* egg = f.AddEgg(0.3f, kCell / 2 - 0.01f + 0.3f, true);
  bool cracked = false;
  egg->AddComponent<CrackSpy>()->cracked = &cracked;
  ObjRef ref = egg;
  f.Frames(3);
  EXPECT_FALSE(ref);
  const int32_t picked = f.inventory().invSize[18] - before;
  EXPECT_NE(picked == 1, cracked);
  EXPECT_GE(picked, 0);
  EXPECT_LE(picked, 1);
}

// Forty eggs thrown from the inventory: none is left, about one in four hatched a chicken near
// where the eggs fell, and the next save holds a chicken record for each.
TEST(EggImpact, FortyThrownEggsHatchAboutTenChickensThatAreSaved) {
  Farm f;
  f.SetPlayer({0, kCell / 2 + 1.55f});
  Inventory& inv = f.inventory();
  inv.invName[0] = "egg";
  inv.invSize[0] = 40;
  inv.invIndex[0] = Code(Kind::Egg);
  f.state.globalInvSelect = 0;
  // Throws one egg a second, facing right then left, so the eggs leave the figure's reach.
  // Each egg where it was last seen, and each chicken where it first appeared.
  std::vector<std::pair<ObjRef, Vec3>> thrown;
  std::vector<ObjRef> hatched;
  for (int i = 0; i < 40; ++i) {
    const float side = i % 2 == 0 ? 1.0f : -1.0f;
    f.player()->SetLocalScale({side, 1, 1});
    inv.DropItem();
    for (int k = 0; k < 60; ++k) {
      for (Object* egg : f.Eggs()) {
        // A hatched chicken may lay an egg of its own before the forty are thrown.
        if (!egg->GetComponent<Egg>()->dropped) continue;
        auto seen = std::find_if(thrown.begin(), thrown.end(),
                                 [egg](const auto& e) { return e.first == ObjRef(egg); });
        if (seen == thrown.end()) {
          thrown.emplace_back(egg, egg->position());
        } else {
          seen->second = egg->position();
        }
      }
      f.Frames(1);
      for (Object* ch : f.WorldNamed(std::string(kinds::kChickenClone))) {
        if (std::find(hatched.begin(), hatched.end(), ObjRef(ch)) != hatched.end()) continue;
        hatched.emplace_back(ch);
        // Where an egg broke this frame (it fell less than a unit since it was last seen).
        bool atAnEgg = false;
        for (const auto& [egg, at] : thrown) {
          const Vec3 d = ch->position() - at;
          atAnEgg = atAnEgg || (!egg && std::hypot(d.x, d.y) < 1);
        }
        EXPECT_TRUE(atAnEgg) << ch->position().x << " " << ch->position().y;
      }
    }
  }
  EXPECT_EQ(thrown.size(), 40u);
  for (Object* egg : f.Eggs()) EXPECT_FALSE(egg->GetComponent<Egg>()->dropped);  // all cracked
  EXPECT_EQ(inv.invSize[0], 0);
  const std::vector<Object*> chickens = f.WorldNamed(std::string(kinds::kChickenClone));
  EXPECT_EQ(chickens.size(), hatched.size());
  EXPECT_GE(chickens.size(), 4u);
  EXPECT_LE(chickens.size(), 17u);
  f.c->SaveGame();
  const std::string save = f.store->GetString("saveData", "");
  size_t records = 0;
  for (size_t at = 0; (at = save.find("-1|", at)) != std::string::npos; ++at)
    records += at == 0 || save[at - 1] == '/' ? 1 : 0;
  EXPECT_EQ(records, chickens.size());
}

// A chicken restored by a load starts standing, facing left, and walks again.
TEST(ChickenLaying, ALoadedChickenStartsItsCyclesAgain) {
  Farm f;
  f.AddChicken(3.2f);
  f.Frames(60 * 10);
  f.c->SaveGame();
  f.store->SetInt("globalLoaded", 1);
  f.Load("Level");
  const std::vector<Object*> loaded = f.WorldNamed(std::string(kinds::kChickenClone));
  ASSERT_EQ(loaded.size(), 1u);
  auto& ch = *loaded[0]->GetComponent<Chicken>();
  EXPECT_FALSE(ch.go);
  EXPECT_EQ(ch.dir, -1);
  f.Frames(60 * 8);
  EXPECT_GE(loaded[0]->GetComponent<Animator>()->triggerHistory().size(), 2u);
}

}  // namespace
