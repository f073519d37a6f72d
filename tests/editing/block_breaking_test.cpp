// Breaking world objects: what each kind yields, where the drops appear and whether they are
// thrown, which neighbours go with a broken block, and what cannot be broken.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editing/touch_control.h"
#include "inventory/chest.h"
#include "platform/audio/audio.h"
#include "support/rate_band.h"
#include "support/real_level_fixture.h"
#include "world/grow_item.h"
#include "world/item_info.h"

namespace {

// Breaks placed blocks, crops, chests and chickens in a real level and checks what comes out.
// Break tells the new drops from older ones by counting the loose items around one DestroyBlock
// call, so new items must be listed last. A broken object is only marked until a frame ends, which
// is why tests look at destroyPending first and then call LetFall. After that the drops'
// velocities show which were thrown and which just fall. ObjRef is used where an object may be
// gone by the time it is looked at.
struct Breaking : RealLevelFixture {
  TouchControl* touch = nullptr;
  Breaking() {
    LoadEmptyLevel({0, 0});
    Object* o = engine->FindByName("TouchControl");
    touch = o ? o->GetComponent<TouchControl>() : nullptr;
    EXPECT_NE(touch, nullptr);
    // The history starts empty here, so the sound counts in the tests hold only what was played
    // after the setup.
    engine->audio().ClearHistory();
  }
  Object* Chicken(float x, float y) {
    Object* copy =
        engine->Instantiate(*c->animalsFolder->child(0), Vec3{x, y, 0}, c->blocksCreated.get());
    copy->SetActive(true);
    return copy;
  }
  // Breaks `o` and returns the loose items it made, in creation order.
  std::vector<Object*> Break(Object* o) {
    // Only the count is kept: with 2 loose items before and 5 after, the last 3 are returned.
    // Deleting a drop between two breaks does no harm, as the count is taken anew each time.
    const size_t before = LooseItems().size();
    touch->DestroyBlock({}, o);
    std::vector<Object*> all = LooseItems();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }
  // Ends the frame without a physics step (broken objects go), then lets every drop have a step.
  void LetFall() {
    engine->Frame(0);
    Frames(2);
  }
  // Both the clip and the name of the playing object must match. Tests that must rule out other
  // sounds compare the size of the whole history too.
  size_t BreakSounds() const {
    size_t n = 0;
    for (const SoundPlay& s : engine->audio().history())
      n += s.clip == "break" && s.object == c->object().name ? 1 : 0;
    return n;
  }
};

// An object without ItemInfo gives -1, which no real item uses, so comparing with an item's number
// fails instead of reading through a null pointer.
int32_t IndexOf(const Object* item) {
  const auto* info = item->GetComponent<ItemInfo>();
  return info ? info->itemIndex : -1;
}

bool SameSpot(const Object* item, Vec3 at) {
  const Vec3 p = item->position();
  return std::fabs(p.x - at.x) < 1e-4f && std::fabs(p.y - at.y) < 1e-4f &&
         std::fabs(p.z - at.z) < 1e-4f;
}

// A pushed drop rises during its first steps; one that just falls moves straight down.
bool Rising(const ObjRef& item) {
  return item->GetComponent<Rigidbody>()->velocity().y > 0;
}
// The sideways speed is compared with exactly 0, so the slightest push fails. A drop at rest, with
// y at 0, counts as neither rising nor falling, so LetFall has to run first.
bool FallingStraight(const ObjRef& item) {
  const Vec2 v = item->GetComponent<Rigidbody>()->velocity();
  return v.x == 0 && v.y < 0;
}

// Call this while the raw pointers are still valid, before a frame that may remove the objects.
std::vector<ObjRef> Refs(const std::vector<Object*>& objects) {
  return {objects.begin(), objects.end()};
}

TEST(BlockBreaking, PlainKindsThrowOutTheirOwnItem) {
  Breaking f;
  // Here the item's number equals the block's. Kinds whose yield depends on chance, ripeness or a
  // plant on top (0, 1, 4, 29, 37, 50, 56) have tests of their own. Kind 9 is a chest, placed
  // empty, so it too gives a single drop.
  const struct {
    int block;
    int32_t item;
  } cases[] = {{2, 2},   {3, 3},   {6, 6},   {7, 7},   {8, 8},   {9, 9},   {10, 10},
               {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16}, {17, 17},
               {18, 18}, {19, 19}, {20, 20}, {21, 21}, {22, 22}, {23, 23}, {24, 24},
               {25, 25}, {26, 26}, {27, 27}, {28, 28}, {30, 30}, {31, 31}, {32, 32},
               {33, 33}, {34, 34}, {35, 35}, {36, 36}, {38, 38}, {39, 39}, {40, 40},
               {41, 41}, {43, 43}, {46, 46}, {47, 47}, {49, 49}, {59, 59}, {60, 60}};
  struct Broken {
    ObjRef block, drop;
    int kind;
  };
  std::vector<Broken> broken;
  float x = 8;
  for (const auto& k : cases) {
    x += 4;
    Object* block = f.Place(k.block, x, 0);
    // Taken from the placed block and not from x and 0, because SameSpot compares the depth as
    // well.
    const Vec3 at = block->position();
    const std::vector<Object*> drops = f.Break(block);
    ASSERT_EQ(drops.size(), 1u) << block->name;
    EXPECT_EQ(IndexOf(drops[0]), k.item) << block->name;
    EXPECT_TRUE(SameSpot(drops[0], at)) << block->name;  // fence posts keep their depth
    EXPECT_EQ(drops[0]->parent(), nullptr);
    EXPECT_TRUE(drops[0]->activeSelf());
    EXPECT_FLOAT_EQ(drops[0]->rotation(), 0);
    EXPECT_TRUE(block->destroyPending()) << block->name;
    broken.push_back({block, drops[0], k.block});
  }
  f.LetFall();
  for (const Broken& b : broken) {
    // The reference reads as empty once the block is gone, so the message uses the stored kind and
    // not the block's name.
    EXPECT_FALSE(b.block) << b.kind;
    ASSERT_TRUE(b.drop) << b.kind;
    EXPECT_TRUE(Rising(b.drop)) << b.kind;
  }
}

TEST(BlockBreaking, OutsideTheTableNothingHappens) {
  Breaking f;
  // Carries the block tag but a name that is no known kind: the tag alone must not make an object
  // breakable.
  Object* foo = f.engine->CreateObject("foo", f.c->blocksCreated.get());
  foo->tag = "block";
  struct Case {
    const char* what;
    Object* object;
  };
  const Case cases[] = {
      {"wood connector", f.Place(42, 10, 0)},
      {"stone connector", f.Place(44, 14, 0)},
      {"placeholder copy", f.Place(5, 18, 0)},
      {"template itself", f.c->blocksOri->child(0)},
      {"foo", foo},
  };
  for (const Case& k : cases) {
    EXPECT_TRUE(f.Break(k.object).empty()) << k.what;
    EXPECT_FALSE(k.object->destroyPending()) << k.what;
  }
  // The whole history is checked, not just the break clip: a refused break makes no sound of any
  // kind.
  EXPECT_EQ(f.engine->audio().history().size(), 0u);
  f.Frames(1);
  for (const Case& k : cases) EXPECT_NE(k.object->ref().get(), nullptr) << k.what;
}

TEST(BlockBreaking, BreakSoundFollowsTheSoundSetting) {
  for (const bool sound : {true, false}) {
    // A new fixture for each setting, so the second pass does not count the sound of the first.
    Breaking f;
    f.state.globalSound = sound;
    Object* stone = f.Place(6, 10, 0);
    EXPECT_EQ(f.Break(stone).size(), 1u) << sound;  // silent or not, the block breaks
    EXPECT_TRUE(stone->destroyPending()) << sound;
    EXPECT_EQ(f.BreakSounds(), sound ? 1u : 0u);
    EXPECT_EQ(f.engine->audio().history().size(), sound ? 1u : 0u);
  }
}

TEST(BlockBreaking, CropsGiveOneUnripeAndTwoOrThreeRipe) {
  Breaking f;
  const struct {
    int block;
    int32_t item;
  } crops[] = {{37, 37}, {50, 50}, {56, 56}};
  std::set<size_t> ripeCounts;
  std::vector<ObjRef> drops;
  float x = 8;
  for (const auto& k : crops) {
    for (int trial = 0; trial < 15; ++trial) {
      for (const bool ripe : {false, true}) {
        x += 4;
        Object* crop = f.Place(k.block, x, 1.6f);
        // Ripeness is set by hand, so the yield does not depend on how long the crop has stood.
        crop->GetComponent<GrowItem>()->grow = ripe;
        const Vec3 at = crop->position();
        const std::vector<Object*> got = f.Break(crop);
        if (ripe) {
          EXPECT_TRUE(got.size() == 2 || got.size() == 3) << got.size();
          ripeCounts.insert(got.size());
        } else {
          EXPECT_EQ(got.size(), 1u);
        }
        for (Object* d : got) {
          EXPECT_EQ(IndexOf(d), k.item);
          EXPECT_TRUE(SameSpot(d, at));
          drops.push_back(d);
        }
        EXPECT_TRUE(crop->destroyPending());
      }
    }
  }
  // The set gathers 45 ripe breaks, 15 for each of three crops. Both yields must turn up somewhere
  // among them, though not necessarily for each crop.
  EXPECT_EQ(ripeCounts, (std::set<size_t>{2, 3}));
  f.LetFall();
  for (const ObjRef& d : drops) EXPECT_TRUE(Rising(d));
}

// Kinds that yield something by chance: one in `odds` breaks drops `lucky` (falling, not thrown);
// `always` is thrown out every time (-1: nothing). Enough breaks that a sapling one in four
// instead of three falls outside the band; the drops of the first breaks are watched as they fall.
TEST(BlockBreaking, ChanceDropsComeAtTheirRateAndJustFall) {
  const struct {
    int block;
    int32_t lucky;
    int odds;
    int32_t always;
  } cases[] = {{4, 36, 3, -1}, {29, 28, 5, 29}};
  constexpr int kTrials = 3000;
  constexpr int kWatched = 300;
  for (const auto& k : cases) {
    Breaking f;
    int luckyCount = 0;
    std::vector<ObjRef> lucky, always;
    for (int t = 0; t < kTrials; ++t) {
      // Twenty columns and fifteen rows make 300 places, the same number as kWatched. Break 299 is
      // at x 48, y 28, and break 300 is back at x 10, y 0, by which time the frame at the end of
      // the loop has removed the earlier blocks. Change the grid and kWatched together.
      Object* block = f.Place(k.block, 10 + 2.0f * static_cast<float>(t % 20),
                              2.0f * static_cast<float>(t / 20 % 15));
      const Vec3 at = block->position();
      int luckyHere = 0, alwaysHere = 0;
      for (Object* d : f.Break(block)) {
        EXPECT_TRUE(SameSpot(d, at));
        const bool isLucky = IndexOf(d) == k.lucky;
        if (isLucky) {
          ++luckyHere;
        } else {
          EXPECT_EQ(IndexOf(d), k.always) << k.block;
          ++alwaysHere;
        }
        // Past the watched breaks a drop is deleted at once, so thousands of them do not pile up
        // in the level.
        if (t >= kWatched) {
          f.engine->DestroyImmediate(d);
        } else {
          (isLucky ? lucky : always).push_back(d);
        }
      }
      EXPECT_LE(luckyHere, 1);
      // This also covers kind 4, where `always` is -1: an item without ItemInfo would match -1 in
      // the index check above, but not this count of 0.
      EXPECT_EQ(alwaysHere, k.always < 0 ? 0 : 1);
      luckyCount += luckyHere;
      // A frame of no time removes the blocks without moving the watched drops, whose first steps
      // must wait for LetFall.
      if (t % kWatched == kWatched - 1) f.engine->Frame(0);  // the broken blocks go
    }
    // About 1000 lucky drops are expected from kind 4 and 600 from kind 29. At one in four, kind 4
    // would give about 750.
    EXPECT_TRUE(WithinRateBand(luckyCount, kTrials, 1.0 / k.odds)) << k.block;
    f.LetFall();
    for (const ObjRef& d : lucky) EXPECT_TRUE(FallingStraight(d)) << k.block;
    for (const ObjRef& d : always) EXPECT_TRUE(Rising(d)) << k.block;
  }
}

// One raw chicken, and a second one half the time: enough chickens that a second one a third of
// the time falls outside the band. The drops of the first ones are watched as they fall.
TEST(BlockBreaking, ChickenGivesOneOrTwoRawChickensThatJustFall) {
  Breaking f;
  constexpr int kTrials = 1000;
  constexpr int kWatched = 40;
  int seconds = 0;
  std::vector<ObjRef> drops;
  for (int t = 0; t < kTrials; ++t) {
    // Ten columns by four rows make 40 places, as many as kWatched: chicken 39 is at x 32.5, y 9,
    // and chicken 40 is back at x 10, y 0 after a frame has cleared the grid.
    Object* chicken = f.Chicken(10 + 2.5f * static_cast<float>(t % 10), 3.0f * (t / 10 % 4));
    const Vec3 at = chicken->position();
    const std::vector<Object*> got = f.Break(chicken);
    EXPECT_TRUE(got.size() == 1 || got.size() == 2) << got.size();
    seconds += got.size() == 2 ? 1 : 0;
    for (Object* d : got) {
      EXPECT_EQ(IndexOf(d), 51);
      EXPECT_TRUE(SameSpot(d, at));
      if (t >= kWatched) {
        f.engine->DestroyImmediate(d);
      } else {
        drops.push_back(d);
      }
    }
    EXPECT_TRUE(chicken->destroyPending());
    if (t % kWatched == kWatched - 1) f.engine->Frame(0);  // the broken chickens go
  }
  // Around 500 of the 1000 chickens should give a second one; a third of the time would make about
  // 333.
  EXPECT_TRUE(WithinRateBand(seconds, kTrials, 0.5));
  f.LetFall();
  for (const ObjRef& d : drops) EXPECT_TRUE(FallingStraight(d));
}

TEST(BlockBreaking, FencePostTakesItsOwnConnectorsOnly) {
  const struct {
    const char* kind;
    int post, connector, otherConnector;
    int32_t item;
  } cases[] = {{"wood", 41, 42, 44, 41}, {"stone", 43, 44, 42, 43}};
  for (const auto& k : cases) {
    Breaking f;
    // Posts at -1.6, 0, 1.6 and 3.2 (relative to x0), joined by connectors as placement joins
    // them; the other fence's connector lies over the right-hand joint too.
    const float x0 = 10, y = 1.6f;
    std::vector<ObjRef> posts, near;
    for (float dx : {-1.6f, 0.0f, 1.6f, 3.2f}) posts.push_back(f.Place(k.post, x0 + dx, y));
    for (float dx : {-0.8f, 0.8f}) near.push_back(f.Place(k.connector, x0 + dx, y));
    const ObjRef far = f.Place(k.connector, x0 + 2.4f, y);
    const ObjRef other = f.Place(k.otherConnector, x0 + 0.8f, y);

    // The broken post is at x 10, its own connectors at 9.2 and 10.8. The far connector at 12.4
    // joins the posts at 11.6 and 13.2 and must stay, so the reach ends short of 2.4. The other
    // fence's connector lies at 10.8 as well, so only its kind can spare it.
    const std::vector<Object*> got = f.Break(posts[1].get());
    ASSERT_EQ(got.size(), 1u) << k.kind;
    EXPECT_EQ(IndexOf(got[0]), k.item) << k.kind;
    for (const ObjRef& n : near) EXPECT_TRUE(n->destroyPending()) << k.kind;
    EXPECT_FALSE(far->destroyPending()) << k.kind;
    EXPECT_FALSE(other->destroyPending()) << k.kind;
    f.Frames(1);
    for (const ObjRef& n : near) EXPECT_FALSE(n) << k.kind;
    EXPECT_FALSE(posts[1]) << k.kind;
    EXPECT_TRUE(posts[0] && posts[2] && posts[3] && far && other) << k.kind;
  }
}

TEST(BlockBreaking, GroundHarvestsThePlantOnTopThenGivesDirt) {
  Breaking f;
  const struct {
    int ground, plant;
    bool ripe;
    int32_t item;  // -1: the plant stays
    size_t least, most;
  } cases[] = {
      {0, 50, true, 50, 2, 3},  {1, 50, false, 50, 1, 1}, {1, 37, true, 37, 2, 3},
      {0, 37, false, 37, 1, 1}, {0, 56, true, 56, 2, 3},  {1, 36, false, 36, 1, 1},
      {0, 16, false, 16, 1, 1}, {1, 17, false, 17, 1, 1}, {0, 18, false, 18, 1, 1},
      {1, 28, false, -1, 0, 0}, {0, 34, false, -1, 0, 0},
  };
  // What the ground itself may give by chance. These can come between the plant's yield and the
  // dirt, so the total number of drops is not fixed.
  const std::set<int32_t> finds = {32, 45, 24, 21, 14};
  float x = 8;
  for (const auto& k : cases) {
    // With 6.4 between cases, the first ground is at 14.4, its neighbour at 16 and the next case
    // at 20.8, so no case touches another.
    x += 6.4f;
    Object* ground = f.Place(k.ground, x, 0);
    Object* plant = f.Place(k.plant, x, 1.6f);
    // Plants without GrowItem have no ripeness to set; for them the table's `ripe` changes
    // nothing.
    if (auto* g = plant->GetComponent<GrowItem>()) g->grow = k.ripe;
    // A flower on the neighbouring ground is not on top of the broken block.
    f.Place(k.ground, x + 1.6f, 0);
    const ObjRef neighbour = f.Place(16, x + 1.6f, 1.6f);
    const Vec3 groundAt = ground->position(), plantAt = plant->position();
    const std::string what = ground->name + " under " + plant->name;

    const std::vector<Object*> got = f.Break(ground);
    ASSERT_FALSE(got.empty()) << what;
    size_t harvested = 0;
    // The last drop is left out because it must be the dirt, checked after the loop. Drops of 50,
    // 50, 32 and 1 give two harvested at the plant's spot, then a find at the ground's. Had the
    // find come first, the plant's first item would have i at 1 with harvested still 0, and fail.
    for (size_t i = 0; i + 1 < got.size(); ++i) {
      if (SameSpot(got[i], plantAt)) {
        EXPECT_EQ(IndexOf(got[i]), k.item) << what;
        EXPECT_EQ(i, harvested) << what << ": the plant's yield comes first";
        ++harvested;
      } else {
        EXPECT_TRUE(SameSpot(got[i], groundAt)) << what;
        EXPECT_EQ(finds.count(IndexOf(got[i])), 1u) << what << " " << IndexOf(got[i]);
      }
    }
    EXPECT_GE(harvested, k.least) << what;
    EXPECT_LE(harvested, k.most) << what;
    EXPECT_EQ(IndexOf(got.back()), 1) << what;
    EXPECT_TRUE(SameSpot(got.back(), groundAt)) << what;
    // A plant that yields nothing is not removed either: it stays over the gap.
    EXPECT_EQ(plant->destroyPending(), k.item >= 0) << what;
    EXPECT_FALSE(neighbour->destroyPending()) << what;
  }
}

TEST(BlockBreaking, GroundBonusFindsComeByChanceAndJustFall) {
  Breaking f;
  const std::map<int32_t, int> odds = {{32, 20}, {45, 20}, {24, 10}, {21, 18}, {14, 26}};
  std::map<int32_t, int> found;
  std::vector<ObjRef> finds, dirt;
  constexpr int kTrials = 300;
  for (int t = 0; t < kTrials; ++t) {
    // Both ground kinds take turns. The 300 breaks fill 20 columns and 15 rows with no place used
    // twice, so no frame is needed in between to clear broken blocks.
    Object* ground =
        f.Place(t % 2, 10 + 2.0f * static_cast<float>(t % 20), 2.0f * static_cast<float>(t / 20));
    const Vec3 at = ground->position();
    const std::vector<Object*> got = f.Break(ground);
    ASSERT_FALSE(got.empty());
    std::set<int32_t> here;
    for (size_t i = 0; i + 1 < got.size(); ++i) {
      const int32_t index = IndexOf(got[i]);
      EXPECT_EQ(odds.count(index), 1u) << index;
      // The insert reports false for an index already in the set, so two finds of one kind from
      // the same block fail here.
      EXPECT_TRUE(here.insert(index).second) << "one find of each kind at most";
      EXPECT_TRUE(SameSpot(got[i], at));
      ++found[index];
      finds.push_back(got[i]);
    }
    EXPECT_EQ(IndexOf(got.back()), 1);
    dirt.push_back(got.back());
  }
  for (const auto& [index, n] : odds) {
    // Wide bounds, as these odds are long: item 32, at one in 20, is expected 15 times and may
    // come 1 to 45 times. For item 14 the upper bound is 900 / 26, cut to 34. A kind never found
    // is read as 0 and fails the first check.
    EXPECT_GE(found[index], 1) << index;
    EXPECT_LE(found[index], 3 * kTrials / n) << index;
  }
  f.LetFall();
  for (const ObjRef& d : finds) EXPECT_TRUE(FallingStraight(d));
  for (const ObjRef& d : dirt) EXPECT_TRUE(Rising(d));
}

TEST(BlockBreaking, BreakingTwiceInOneFrameYieldsOnce) {
  Breaking f;
  // The same block broken twice before the frame ends: it still answers queries meanwhile.
  Object* stone = f.Place(6, 10, 0);
  EXPECT_EQ(f.Break(stone).size(), 1u);
  // The block is already marked for destruction, so the second break must give no drop and, as the
  // next check shows, no second sound.
  EXPECT_TRUE(f.Break(stone).empty());
  EXPECT_EQ(f.BreakSounds(), 1u);
  // Two ground blocks in one cell (a damaged world) under one ripe carrot: the carrot is
  // harvested by the first break only.
  Object* first = f.Place(0, 20, 0);
  Object* second = f.Place(1, 20, 0);
  Object* carrot = f.Place(50, 20, 1.6f);
  carrot->GetComponent<GrowItem>()->grow = true;
  size_t carrots = 0;
  for (Object* ground : {first, second}) {
    for (Object* d : f.Break(ground)) carrots += IndexOf(d) == 50 ? 1 : 0;
  }
  // The sum runs over both breaks. One ripe harvest gives 2 or 3; a second one would bring it to
  // at least 4. Dirt and chance finds have other indexes and are not counted.
  EXPECT_TRUE(carrots == 2 || carrots == 3) << carrots;
}

TEST(BlockBreaking, ChestThrowsOutItselfAndWhatItHolds) {
  Breaking f;
  Object* block = f.Place(9, 10, 1.6f);
  Chest& chest = *block->GetComponent<Chest>();
  // Set takes the slot, name, stack size and item index in that order, so this is three of item 54
  // in slot 2. The slots between the two filled ones stay empty and must yield nothing.
  chest.Set(2, "egg", 3, 54);
  chest.Set(7, "coal", 1, 12);
  const Vec3 at = block->position();
  const std::vector<Object*> got = f.Break(block);
  std::vector<int32_t> indexes, counts;
  for (Object* d : got) {
    indexes.push_back(IndexOf(d));
    counts.push_back(d->GetComponent<ItemInfo>()->itemCount);
    EXPECT_TRUE(SameSpot(d, at));
  }
  // The chest itself, then one item for each stored stack, standing for all of it.
  EXPECT_EQ(indexes, (std::vector<int32_t>{9, 54, 12}));
  // One drop carries the whole stack: the three eggs are a single item with a count of 3, and the
  // drops follow the order of the slots.
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 3, 1}));
  EXPECT_TRUE(block->destroyPending());
  const std::vector<ObjRef> drops = Refs(got);
  f.LetFall();
  for (const ObjRef& d : drops) EXPECT_TRUE(Rising(d));
}

}  // namespace
