// The living plants: crops ripening, saplings growing into trees and giant mushrooms, leaves
// turning into apples, and how each of them comes back from a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/level_fixture.h"
#include "editing/touch_control.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/sprite_renderer.h"
#include "support/rate_band.h"
#include "support/real_level_fixture.h"
#include "world/grow_item.h"
#include "world/item_info.h"
#include "world/leaves.h"

namespace {

constexpr float kCell = 1.6f;
constexpr double kFrame = 1.0 / 60;

struct Growth : RealLevelFixture {
  // An empty level (no autosave, which would overwrite the saves made here) with the figure far
  // to the left, out of every plant's way.
  Growth() {
    store->SetInt("globalAutoSave", 0);
    LoadEmptyLevel({-30, 0});
  }
  // Runs frames for up to `seconds` of game time, keeping the figure fed; stops after the first
  // frame at whose end `done` answers true. Returns the game time at the end.
  double Run(double seconds, const std::function<bool()>& done = {}) {
    const double end = engine->time() + seconds;
    while (engine->time() < end) {
      playerState().health = 100;
      Frames(1);
      if (done && done()) break;
    }
    return engine->time();
  }
  // Saves, then starts "Level" again as the menu's Load button would, the figure put back aside.
  void SaveAndReload() {
    c->SaveGame();
    store->SetInt("globalLoaded", 1);
    Load("Level");
    SetPlayer({-30, 0});
  }
  Object* LooseItem(Kind kind, Vec2 at) {
    Object* o = engine->Instantiate(*c->itemsOri->child(Index(kind)), Vec3{at.x, at.y, 0});
    o->SetActive(true);
    auto* body = o->GetComponent<Rigidbody>();
    body->SetGravityScale(0);  // stays in the cell it is put in
    return o;
  }
  void Break(Object* o) {
    engine->FindByName("TouchControl")->GetComponent<TouchControl>()->DestroyBlock({}, o);
  }
  std::vector<Object*> Apples() const {
    std::vector<Object*> out;
    for (Object* o : LooseItems()) {
      const auto* info = o->GetComponent<ItemInfo>();
      if (info && info->itemIndex == Code(Kind::Apple)) out.push_back(o);
    }
    return out;
  }
};

const std::string& LookOf(const Object* o) {
  return o->GetComponent<SpriteRenderer>()->sprite().name();
}
Color TintOf(const Object* o) {
  return o->GetComponent<SpriteRenderer>()->color;
}
bool IsTrigger(const Object* o) {
  return o->GetComponent<Collider>()->isTrigger();
}

// ---------------------------------------------------------------- crops

struct Crop {
  int block;
  const char* growing;
  const char* ripe;
};
constexpr Crop kCrops[] = {
    {37, "wheat0", "wheat1"}, {50, "carrot0", "carrot1"}, {56, "melon0", "melon1"}};

TEST(Crops, RipenBetween45And75SecondsAndThenYieldTwoOrThree) {
  Growth f;
  std::vector<std::pair<Object*, const Crop*>> crops;
  for (int n = 0; n < 4; ++n) {
    for (const Crop& k : kCrops) {
      crops.emplace_back(f.Place(k.block, kCell * static_cast<float>(crops.size()), 0), &k);
    }
  }
  const double placed = f.engine->time();
  std::map<const Object*, double> ripenedAt;
  f.Run(80, [&] {
    for (auto& [crop, k] : crops) {
      const GrowItem& g = *crop->GetComponent<GrowItem>();
      EXPECT_EQ(LookOf(crop), g.grow ? k->ripe : k->growing);
      if (g.grow && !ripenedAt.count(crop)) ripenedAt[crop] = f.engine->time() - placed;
    }
    return false;
  });
  ASSERT_EQ(ripenedAt.size(), crops.size());
  std::map<double, int> distinct;
  for (const auto& [crop, t] : ripenedAt) {
    // The wait starts in the first frame after placing.
    EXPECT_GE(t, 45.0);
    EXPECT_LE(t, 75.0 + 2 * kFrame);
    ++distinct[t];
  }
  EXPECT_GT(distinct.size(), crops.size() / 2);  // each crop draws its own wait

  for (auto& [crop, k] : crops) {
    const size_t before = f.LooseItems().size();
    f.Break(crop);
    const size_t got = f.LooseItems().size() - before;
    EXPECT_TRUE(got == 2 || got == 3) << got;
  }
}

TEST(Crops, ARestoredRipeCropShowsRipeFromTheStartAnUnripeOneStartsOver) {
  Growth f;
  Object* ripe = f.Place(37, 0, 0);
  f.Place(50, kCell, 0);
  f.Frames(1);
  ripe->GetComponent<GrowItem>()->GrowFinish();
  f.Run(30);  // the carrot is halfway through its wait

  f.SaveAndReload();
  ASSERT_EQ(f.c->blocksCreated->childCount(), 2u);
  Object* wheat = f.c->blocksCreated->child(0);
  Object* carrot = f.c->blocksCreated->child(1);
  const double loaded = f.engine->time();
  f.Frames(1);  // their start-up steps
  EXPECT_TRUE(wheat->GetComponent<GrowItem>()->grow);
  EXPECT_EQ(LookOf(wheat), "wheat1");
  EXPECT_FALSE(carrot->GetComponent<GrowItem>()->grow);
  EXPECT_EQ(LookOf(carrot), "carrot0");

  const double ripened = f.Run(80, [&] { return carrot->GetComponent<GrowItem>()->grow; });
  EXPECT_GE(ripened - loaded, 45.0);
  EXPECT_LE(ripened - loaded, 75.0 + 2 * kFrame);
  EXPECT_EQ(LookOf(carrot), "carrot1");
  EXPECT_EQ(LookOf(wheat), "wheat1");  // its second ripening changes nothing
}

// ---------------------------------------------------------------- saplings

// The world around a sapling at cell (0, 0) as a picture, top row first, columns -2 .. +2:
// S stem (passable, grey), L leaves, C mushroom cap (both solid, untinted), X stone, t sapling,
// '-' nothing; loose items are not drawn. Checks each block's collider and tint on the way, and
// that nothing lies outside the picture.
std::vector<std::string> Picture(const Growth& f, Vec2 sapling, int rows) {
  std::vector<std::string> out(static_cast<size_t>(rows), std::string(5, '-'));
  for (Object* o : f.c->blocksCreated->children()) {
    const int i = static_cast<int>(std::lround((o->position().x - sapling.x) / kCell));
    const int j = static_cast<int>(std::lround((o->position().y - sapling.y) / kCell));
    if (i < -2 || i > 2 || j < 0 || j >= rows) {
      ADD_FAILURE() << o->name << " outside the picture at " << i << ", " << j;
      continue;
    }
    char ch = '?';
    const std::string& n = o->name;
    if (n == "wood(Clone)" || n == "mushroom2Block(Clone)") {
      ch = 'S';
      EXPECT_TRUE(IsTrigger(o)) << n << " at " << i << ", " << j;
      EXPECT_EQ(TintOf(o), (Color{0.7f, 0.7f, 0.7f, 1})) << n;
    } else if (n == "leaves(Clone)" || n == "mushroom1Block(Clone)") {
      ch = n == "leaves(Clone)" ? 'L' : 'C';
      EXPECT_FALSE(IsTrigger(o)) << n;
      EXPECT_EQ(TintOf(o), (Color{1, 1, 1, 1})) << n;
    } else if (n == "stone(Clone)") {
      ch = 'X';
    } else if (n == "treeBranch(Clone)" || n == "mushroom(Clone)") {
      ch = 't';
    }
    const int line = rows - 1 - j;  // the top row comes first
    const int column = i + 2;
    char& cell = out[static_cast<size_t>(line)][static_cast<size_t>(column)];
    EXPECT_EQ(cell, '-') << "two objects at " << i << ", " << j;
    cell = ch;
  }
  return out;
}

const std::vector<std::string> kTree = {
    "-LLL-",
    "LLLLL",
    "--S--",
    "--S--",
};
const std::vector<std::string> kMushroom = {
    "-CCC-", "CCCCC", "CCCCC", "--S--", "--S--",
};

TEST(Saplings, GrowBetween60And85SecondsIntoTheirShapeWhichASaveKeeps) {
  const struct {
    const char* label;
    int sapling;
    std::vector<std::string> grown;
  } cases[] = {{"tree", 36, kTree}, {"mushroom", 28, kMushroom}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    Growth f;
    const Vec2 at{3.2f, 1.6f};
    f.Place(k.sapling, at.x, at.y);
    const double placed = f.engine->time();
    const int rows = static_cast<int>(k.grown.size());
    f.Run(60 - 2 * kFrame);
    EXPECT_EQ(f.c->blocksCreated->childCount(), 1u);  // only the sapling
    // The sapling goes at the end of the frame it grows in.
    const double grown = f.Run(30, [&] { return f.c->blocksCreated->childCount() > 1; });
    EXPECT_LE(grown - placed, 85.0 + 2 * kFrame);
    EXPECT_EQ(Picture(f, at, rows), k.grown);

    f.SaveAndReload();
    EXPECT_EQ(Picture(f, at, rows), k.grown);
  }
}

// Whatever stands in the cell above holds the sapling back; it grows at the first 8-second retry
// after the cell is cleared. The same seed gives the same draws, so a free sapling's growth time
// tells when its blocked twin's retries fall.
TEST(Saplings, ASaplingUnderAnythingWaitsAndGrowsAtTheNextRetryOnceFree) {
  const Vec2 at{0, 0};
  auto grownAt = [&](Growth& f, double seconds) {
    return f.Run(seconds, [&] { return !f.WorldNamed("wood(Clone)").empty(); });
  };
  Growth free;
  free.Place(36, at.x, at.y);
  const double first = grownAt(free, 90);
  ASSERT_FALSE(free.WorldNamed("wood(Clone)").empty());

  const struct {
    const char* label;
    std::function<std::function<void()>(Growth&)> block;  // puts it there, returns its removal
  } blockers[] = {
      {"block",
       [&](Growth& f) {
         Object* dirt = f.Place(1, at.x, at.y + kCell);
         return [&f, dirt] { f.engine->Destroy(dirt); };
       }},
      {"loose item",
       [&](Growth& f) {
         Object* item = f.LooseItem(Kind::Dirt, {at.x, at.y + kCell});
         return [&f, item] { f.engine->Destroy(item); };
       }},
      {"the figure",
       [&](Growth& f) {
         f.SetPlayer({at.x, at.y + 2.0f});
         return [&f] { f.SetPlayer({-30, 0}); };
       }},
  };
  for (const auto& b : blockers) {
    SCOPED_TRACE(b.label);
    Growth f;
    f.Place(36, at.x, at.y);
    const std::function<void()> remove = b.block(f);
    // Held back by its first try and the two retries after it.
    const double clearAt = first + 20;
    EXPECT_GE(grownAt(f, clearAt - f.engine->time()), clearAt - kFrame);
    EXPECT_TRUE(f.WorldNamed("wood(Clone)").empty());
    EXPECT_EQ(f.WorldNamed("treeBranch(Clone)").size(), 1u);
    remove();
    const double grown = grownAt(f, 10);
    EXPECT_NEAR(grown, first + 24, 1.5 * kFrame);
    EXPECT_EQ(Picture(f, at, 4), kTree);
  }
}

// A crown cell that holds a block or a loose item is left as it is; the figure does not stop the
// leaves, and the rest of the crown is filled either way.
TEST(Saplings, CrownCellsHoldingABlockOrAnItemAreSkipped) {
  const Vec2 at{0, 0};
  const struct {
    const char* label;
    std::function<void(Growth&)> put;
    std::vector<std::string> grown;
  } cases[] = {
      {"stone two cells above",
       [&](Growth& f) { f.Place(6, at.x, at.y + 2 * kCell); },
       {"-LLL-", "LLXLL", "--S--", "--S--"}},
      {"stone in a top corner",
       [&](Growth& f) { f.Place(6, at.x + 2 * kCell, at.y + 3 * kCell); },
       {"-LLLX", "LLLLL", "--S--", "--S--"}},
      {"loose item in the crown",
       [&](Growth& f) {
         f.LooseItem(Kind::Stone, {at.x - kCell, at.y + 3 * kCell});
       },
       {"--LL-", "LLLLL", "--S--", "--S--"}},
      {"the figure in the crown",
       [&](Growth& f) {
         f.SetPlayer({at.x + 2 * kCell, 3.6f});
       },
       kTree},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    Growth f;
    f.Place(36, at.x, at.y);
    k.put(f);
    f.Run(90, [&] { return f.WorldNamed("treeBranch(Clone)").empty(); });
    EXPECT_EQ(Picture(f, at, 4), k.grown);
  }
}

// ---------------------------------------------------------------- apples

// Leaves of a generated world and of a loaded one: about one in eight turns into an apple, each
// where its leaves were, 10 to 80 seconds after the leaves appeared.
TEST(Apples, OneLeavesBlockInEightTurnsIntoAnAppleWhereItWas) {
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "loaded world" : "generated world");
    Growth f;
    if (loaded) {
      for (int n = 0; n < 160; ++n)
        f.Place(4, kCell * static_cast<float>(n % 40), kCell * static_cast<float>(n / 40));
      f.SaveAndReload();
    } else {
      f.Load("Level");  // the generated world, kept
      f.SetPlayer({0, 40});
    }
    const double start = f.engine->time();
    std::map<std::pair<long, long>, ObjRef> leaves;
    auto cellOf = [](Vec3 p) {
      return std::pair{std::lround(p.x / kCell), std::lround(p.y / kCell)};
    };
    for (Object* o : f.WorldNamed("leaves(Clone)")) leaves[cellOf(o->position())] = o;
    ASSERT_GT(leaves.size(), 100u);
    // Every apple seen: one may roll off the world's edge into the kill zone and go.
    std::vector<ObjRef> seen;
    f.Run(82, [&] {
      // A new apple has not moved yet at the end of the frame it appears in, and its leaves are
      // gone.
      for (Object* apple : f.Apples()) {
        if (std::find(seen.begin(), seen.end(), ObjRef(apple)) != seen.end()) continue;
        seen.emplace_back(apple);
        auto it = leaves.find(cellOf(apple->position()));
        if (it == leaves.end()) {
          ADD_FAILURE() << "an apple away from every leaves block";
          continue;
        }
        EXPECT_FALSE(it->second);
        const double t = f.engine->time() - start;
        EXPECT_GE(t, 10.0);
        EXPECT_LE(t, 80.0 + 2 * kFrame);
        EXPECT_EQ(apple->parent(), nullptr);  // loose, not part of the saved world
      }
      return false;
    });
    const size_t apples = seen.size();
    size_t left = 0;
    for (const auto& [cell, ref] : leaves) left += ref ? 1 : 0;
    EXPECT_EQ(left + apples, leaves.size());
    EXPECT_GT(apples, leaves.size() / 16);
    EXPECT_LT(apples, leaves.size() / 4);
  }
}

// Many leaves, each with nothing but its behaviour (no collider, so nothing to simulate): one in
// eight turns into an apple, 10 to 80 seconds after it came. Enough leaves that odds of one in six
// fall outside the band.
TEST(Apples, OneLeavesBlockInEightTurnsIntoAnAppleWithin10To80Seconds) {
  LevelFixture f;
  f.controller->blocksOri->child(Index(Kind::Leaves))->AddComponent<Leaves>();
  constexpr int kLeaves = 6000;
  for (int i = 0; i < kLeaves; ++i) f.Place(Index(Kind::Leaves), kCell * static_cast<float>(i), 0);
  const std::string apple = "item" + std::to_string(Index(Kind::Apple)) + "(Clone)";
  auto applesBy = [&](double seconds) {
    while (f.engine.time() < seconds) f.engine.Frame(0.5);
    int64_t n = 0;
    for (const Object* o : f.engine.Roots()) n += o->name == apple ? 1 : 0;
    return n;
  };
  EXPECT_EQ(applesBy(9.5), 0);
  const int64_t apples = applesBy(81);
  EXPECT_TRUE(WithinRateBand(apples, kLeaves, 1.0 / 8));
  EXPECT_EQ(f.world->childCount(), static_cast<size_t>(kLeaves - apples));  // each from its leaves
}

// ---------------------------------------------------------------- lifetime and determinism

TEST(Growth, BreakingAPlantBeforeItsWaitEndsCancelsIt) {
  Growth f;
  const size_t idle = f.engine->routineCount();
  std::vector<Object*> plants = {f.Place(36, 0, 0), f.Place(28, 8 * kCell, 0), f.Place(37, -8, 0)};
  for (int n = 0; n < 48; ++n) plants.push_back(f.Place(4, kCell * n, 8 * kCell));
  f.Run(5);  // every wait has started; none can have ended (the shortest, an apple's, is 10 s)
  EXPECT_GT(f.engine->routineCount(), idle + 4);
  for (Object* p : plants) f.Break(p);
  f.Frames(1);
  EXPECT_EQ(f.engine->routineCount(), idle);
  f.Run(100);
  EXPECT_EQ(f.c->blocksCreated->childCount(), 0u);
  EXPECT_TRUE(f.Apples().empty());
}

// Every draw comes from the game's seeded generator: the same seed grows the same tree at the same
// moment and drops the same apples; another seed does not.
TEST(Growth, TheSameSeedGrowsTheSameWorld) {
  auto history = [](uint64_t seed) {
    Growth f;
    f.engine->random().Seed(seed);
    f.Place(36, 0, 0);
    f.Place(37, -6 * kCell, 0);
    for (int n = 0; n < 24; ++n) f.Place(4, kCell * (n - 12), 10 * kCell);
    std::string out;
    size_t worldSize = f.c->blocksCreated->childCount();
    f.Run(120, [&] {
      const size_t now = f.c->blocksCreated->childCount();
      if (now == worldSize) return false;
      worldSize = now;
      out += std::to_string(f.engine->frameCount()) + ":";
      for (Object* o : f.c->blocksCreated->children()) {
        out += o->name + "@" + std::to_string(o->position().x) + "," +
               std::to_string(o->position().y) + ";";
      }
      out += "\n";
      return false;
    });
    return out;
  };
  const std::string a = history(11);
  EXPECT_NE(a.find("wood(Clone)"), std::string::npos);
  EXPECT_EQ(history(11), a);
  EXPECT_NE(history(12), a);
}

// ---------------------------------------------------------------- saving while plants grow

// A save made in the very frame a sapling grows: the sapling is on its way out and must not be
// written, or the load puts it back under its own trunk, where it retries for ever.
class SaveWhenTrunkAppears : public Behaviour {
 public:
  COMPONENT_CLONE(SaveWhenTrunkAppears)
  Controller* c = nullptr;
  bool saved = false;
  void LateUpdate() override {
    if (saved) return;
    for (Object* o : c->blocksCreated->children()) {
      if (o->name == "wood(Clone)") {
        c->SaveGame();
        saved = true;
        return;
      }
    }
  }
};

TEST(Growth, ASaveInTheFrameASaplingGrowsLeavesTheSaplingOut) {
  Growth f;
  const Vec2 at{0, 0};
  f.Place(36, at.x, at.y);
  auto* saver = f.engine->CreateObject("saver")->AddComponent<SaveWhenTrunkAppears>();
  saver->c = f.c;
  f.Run(90, [&] { return saver->saved; });
  ASSERT_TRUE(saver->saved);
  EXPECT_EQ(f.store->GetString("saveData").find("36|"), std::string::npos);

  f.store->SetInt("globalLoaded", 1);
  f.Load("Level");
  f.SetPlayer({-30, 0});
  EXPECT_EQ(Picture(f, at, 4), kTree);
  f.Run(100);
  EXPECT_TRUE(f.WorldNamed("treeBranch(Clone)").empty());
  EXPECT_EQ(f.WorldNamed("wood(Clone)").size(), 2u);  // no second trunk from a sapling left behind
}

}  // namespace
