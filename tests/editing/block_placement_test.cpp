// Placing the selected item: the cell it snaps to, each kind's rule, refusals and silent limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/kinds.h"
#include "editing/touch_control.h"
#include "platform/audio/audio.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui_text.h"
#include "support/real_level_fixture.h"

namespace {

constexpr const char* kRefusal = "YOU CAN'T PUT BLOCK ON THAT POSITION";

struct Placing : RealLevelFixture {
  TouchControl* touch = nullptr;
  Placing() {
    LoadEmptyLevel({0, 0});  // reach is measured from (0, 1)
    touch = engine->FindByName("TouchControl")->GetComponent<TouchControl>();
  }
  // Holds `size` of a kind in the selected slot 0.
  void Select(const std::string& name, int32_t index, int32_t size = 5) {
    state.globalInvSelect = 0;
    inventory().Set(0, name, size, index);
  }
  size_t Refusals() const {
    size_t n = 0;
    for (const auto& note : c->notifications()) n += note.message == kRefusal ? 1 : 0;
    return n;
  }
  size_t PlaceSounds() const {
    size_t n = 0;
    for (const auto& s : engine->audio().history()) n += s.clip == "place" ? 1 : 0;
    return n;
  }
  Object* At(const std::string& name, float x, float y) const {
    for (Object* o : WorldNamed(name))
      if (std::fabs(o->position().x - x) < 1e-4f && std::fabs(o->position().y - y) < 1e-4f)
        return o;
    return nullptr;
  }
};

TEST(BlockPlacement, SnapsToTheNearestCellWithHalvesToEven) {
  const struct {
    float in, out;
  } cases[] = {{3.3f, 3.2f},   {0.7f, 0.0f}, {4.0f, 3.2f}, {5.6f, 6.4f},
               {-4.0f, -3.2f}, {0.8f, 0.0f}, {2.4f, 3.2f}, {-0.81f, -1.6f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(TouchControl::Snap(c.in), c.out) << c.in;
}

TEST(BlockPlacement, AnyOtherKindGoesIntoTheCellEvenInMidAir) {
  Placing f;
  f.Select("stone", 6, 2);
  f.touch->CreateBlock({3.3f, 0.7f});
  Object* stone = f.At("stone(Clone)", 3.2f, 0);
  ASSERT_NE(stone, nullptr);
  EXPECT_TRUE(stone->activeSelf());
  EXPECT_EQ(stone->parent(), f.c->blocksCreated.get());
  EXPECT_EQ(f.inventory().invSize[0], 1);
  EXPECT_EQ(f.PlaceSounds(), 1u);
  // The last item empties the slot; the short bar draws it empty.
  f.touch->CreateBlock({-1.6f, 1.6f});
  EXPECT_NE(f.At("stone(Clone)", -1.6f, 1.6f), nullptr);
  EXPECT_TRUE(f.inventory().IsFree(0));
  EXPECT_EQ(f.c->invButtons[0]->child(1)->GetComponent<UiText>()->text, "");
  // In the figure's own cell but outside its body: nothing checks the body.
  f.Select("stone", 6, 1);
  f.touch->CreateBlock({0.75f, 0});
  EXPECT_NE(f.At("stone(Clone)", 0, 0), nullptr);
}

// A cell that already holds a world object takes no second block, wherever in the cell the tap
// lands: colliders do not fill their cells, so the pressed point alone may find nothing.
TEST(BlockPlacement, ATakenCellIsRefusedWhereverTheTapLands) {
  struct Case {
    const char* what;
    Kind standing;  // what stands in the cell, on grass below it
    Vec2 cell;
    Vec2 tap;
    Kind selected;
  };
  const Case cases[] = {
      {"the top of a flower's cell", Kind::Flower1, {1.6f, 1.6f}, {1.6f, 2.3f}, Kind::Stone},
      {"a flower on a flower", Kind::Flower1, {1.6f, 1.6f}, {1.6f, 2.3f}, Kind::Flower2},
      {"a door on a flower", Kind::Flower1, {1.6f, 1.6f}, {1.6f, 2.3f}, Kind::Door},
      {"beside a fence post", Kind::WoodFence, {3.2f, 1.6f}, {3.6f, 1.6f}, Kind::Stone},
      {"beside a ladder", Kind::Ladder, {-1.6f, 1.6f}, {-0.95f, 1.6f}, Kind::Stone},
      {"above a bed", Kind::Bed, {-3.2f, 1.6f}, {-3.2f, 2.3f}, Kind::Stone},
      {"the seam beside a block", Kind::Stone, {0, 1.6f}, {0.8f, 1.6f}, Kind::Dirt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Placing f;
    f.Place(Code(Kind::Grass), k.cell.x, k.cell.y - 1.6f);
    Object* standing = f.Place(Code(k.standing), k.cell.x, k.cell.y);
    f.Frames(1);
    f.Select(std::string(ItemName(k.selected)), Code(k.selected), 3);
    f.touch->CreateBlock(k.tap);
    EXPECT_EQ(f.Refusals(), 1u);
    EXPECT_EQ(f.inventory().invSize[0], 3);
    EXPECT_EQ(f.PlaceSounds(), 0u);
    size_t inCell = 0;
    for (Object* o : f.c->blocksCreated->children()) {
      const Vec3 at = o->position();
      inCell += std::fabs(at.x - k.cell.x) < 0.01f && std::fabs(at.y - k.cell.y) < 0.01f;
    }
    EXPECT_EQ(inCell, 1u);
    EXPECT_TRUE(standing->activeSelf());
  }
}

TEST(BlockPlacement, SilentLimitsPlaceNothingAndSayNothing) {
  Placing f;
  f.Select("stone", 6);
  f.player()->SetPosition({0, -28, 0});
  f.touch->CreateBlock({0, -30});  // at the lowest height, within reach
  f.player()->SetPosition({0, 0, 0});
  f.touch->CreateBlock({4.6f, 1});  // reach exactly 4.6 from (0, 1)
  f.player()->SetActive(false);
  f.touch->CreateBlock({1.6f, 1.6f});
  EXPECT_EQ(f.c->blocksCreated->childCount(), 0u);
  EXPECT_EQ(f.inventory().invSize[0], 5);
  EXPECT_EQ(f.c->notifications().size(), 0u);
  EXPECT_EQ(f.PlaceSounds(), 0u);
}

TEST(BlockPlacement, KindsWithoutABlockAreRefusedAndKept) {
  Placing f;
  const struct {
    const char* name;
    int32_t index;
  } kinds[] = {{"egg", 54},   {"coal", 12},    {"tallgrass", 34},
               {"apple", 58}, {"feather", 57}, {"woodFence2", 42}};
  for (const auto& k : kinds) {
    f.Select(k.name, k.index, 3);
    const size_t before = f.Refusals();
    f.touch->CreateBlock({1.6f, 1.6f});
    EXPECT_EQ(f.Refusals(), before + 1) << k.name;
    EXPECT_EQ(f.inventory().invSize[0], 3) << k.name;
  }
  EXPECT_EQ(f.c->blocksCreated->childCount(), 0u);
  EXPECT_EQ(f.c->notifications().back().fontSize, 28);
}

TEST(BlockPlacement, PlantsNeedGrassOrDirtBelow) {
  Placing f;
  f.Place(0, -1.6f, 0);  // grass
  f.Place(1, 0, 0);      // dirt
  f.Place(6, 1.6f, 0);   // stone
  f.Frames(1);
  const struct {
    float x;
    bool placed;
  } cells[] = {{-1.6f, true}, {0, true}, {1.6f, false}, {3.2f, false}};  // last: nothing below
  for (const auto& cell : cells) {
    f.Select("flower1", 16);
    f.touch->CreateBlock({cell.x, 1.6f});
    EXPECT_EQ(f.At("flower1(Clone)", cell.x, 1.6f) != nullptr, cell.placed) << cell.x;
    f.Frames(1);
  }
  EXPECT_EQ(f.Refusals(), 2u);
}

TEST(BlockPlacement, DoorsNeedSolidGroundAndRoomAboveAndFaceThePlayer) {
  Placing f;
  f.Place(0, 1.6f, 0);
  f.Place(0, -1.6f, 0);
  f.Place(6, -1.6f, 3.2f);  // a block over the second door's upper cell
  f.Frames(1);
  f.Select("door", 38);
  f.touch->CreateBlock({1.7f, 1.6f});  // right of the player
  Object* door = f.At("door(Clone)", 1.6f, 1.6f);
  ASSERT_NE(door, nullptr);
  EXPECT_LT(door->localScale().x, 0);
  f.touch->CreateBlock({-1.6f, 1.6f});
  EXPECT_EQ(f.At("door(Clone)", -1.6f, 1.6f), nullptr);
  EXPECT_EQ(f.Refusals(), 1u);
  EXPECT_EQ(f.inventory().invSize[0], 4);
}

TEST(BlockPlacement, BedsTakeTheCellAwayFromThePlayer) {
  Placing f;
  for (float x : {-3.2f, -1.6f, 1.6f, 3.2f}) f.Place(0, x, 0);
  f.Frames(1);
  f.Select("bed", 59);
  f.touch->CreateBlock({1.6f, 1.6f});  // right of the player: needs (3.2, 1.6) free on ground
  Object* right = f.At("bed(Clone)", 1.6f, 1.6f);
  ASSERT_NE(right, nullptr);
  EXPECT_GT(right->localScale().x, 0);
  f.touch->CreateBlock({-1.6f, 1.6f});
  Object* left = f.At("bed(Clone)", -1.6f, 1.6f);
  ASSERT_NE(left, nullptr);
  EXPECT_LT(left->localScale().x, 0);
  f.Frames(1);
  // Its side cell now holds the first bed: refused.
  f.Place(0, 0, 0);
  f.Frames(1);
  f.touch->CreateBlock({0.1f, 1.6f});
  EXPECT_EQ(f.At("bed(Clone)", 0, 1.6f), nullptr);
  EXPECT_EQ(f.Refusals(), 1u);
}

TEST(BlockPlacement, FencePostsJoinNeighboursOfTheirOwnKind) {
  Placing f;
  for (float x : {-3.2f, -1.6f, 0.0f, 1.6f, 3.2f}) f.Place(0, x, 0);
  f.Place(43, -3.2f, 1.6f);  // a stone post
  f.Frames(1);
  f.Select("woodFence", 41);
  f.touch->CreateBlock({1.6f, 1.6f});
  f.Frames(1);
  f.touch->CreateBlock({-1.6f, 1.6f});  // next to the stone post: no connector to it
  f.Frames(1);
  EXPECT_EQ(f.WorldNamed("woodFence2(Clone)").size(), 0u);
  f.touch->CreateBlock({0, 1.6f});  // between two wood posts
  Object* post = f.At("woodFence(Clone)", 0, 1.6f);
  ASSERT_NE(post, nullptr);
  EXPECT_FLOAT_EQ(post->position().z, -5);
  EXPECT_NE(f.At("woodFence2(Clone)", 0.8f, 1.6f), nullptr);
  EXPECT_NE(f.At("woodFence2(Clone)", -0.8f, 1.6f), nullptr);
  EXPECT_EQ(f.WorldNamed("woodFence2(Clone)").size(), 2u);
  // A post in a taken cell, or with nothing below, is refused.
  f.Frames(1);
  f.touch->CreateBlock({0.1f, 1.7f});
  f.touch->CreateBlock({3.2f, 3.2f});
  EXPECT_EQ(f.Refusals(), 2u);
  EXPECT_EQ(f.WorldNamed("woodFence(Clone)").size(), 3u);
}

}  // namespace
