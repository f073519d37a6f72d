// Presses and releases from the mouse (desktop) and from touches (phones): reach, the block
// cursor, what a press on empty space, a block or a slot button does, and what a release ends.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editing/block_cursor.h"
#include "editing/touch_control.h"
#include "inventory/inventory_mover.h"
#include "platform/objects/input.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/rect_transform.h"
#include "support/real_level_fixture.h"
#include "world/chicken.h"
#include "world/door.h"

namespace {

struct Dispatch : RealLevelFixture {
  explicit Dispatch(const std::string& platform = "desktop") : RealLevelFixture(platform) {
    LoadEmptyLevel({0, 0});  // reach is measured from (0, 1)
  }
  Input& in() { return engine->input(); }
  Vec2 Screen(Vec2 world) { return engine->WorldToScreen(world); }
  BlockCursor& cursor() { return *c->blockCursor->GetComponent<BlockCursor>(); }
  bool CursorShown() { return c->blockCursor->GetComponent<SpriteRenderer>()->visible(); }
  InventoryMover& record() { return *inventory().globalMover->GetComponent<InventoryMover>(); }
  void MouseDown(Vec2 world) {
    in().SetMousePosition(Screen(world));
    in().SetMouseButton(true);
    Frames(1);
  }
  void MouseUp(Vec2 world) {
    in().SetMousePosition(Screen(world));
    in().SetMouseButton(false);
    Frames(1);
  }
  void Click(Vec2 world) {
    MouseDown(world);
    MouseUp(world);
  }
  void RightClick(Vec2 world) {
    in().SetMousePosition(Screen(world));
    in().SetRightMouseButton(true);
    Frames(1);
    in().SetRightMouseButton(false);
    Frames(1);
  }
  void Touch(int finger, TouchPhase phase, Vec2 world) {
    in().SetTouch({finger, phase, Screen(world)});
  }
  Vec2 Centre(const std::string& uiName) {
    const Rect r = engine->FindByName(uiName)->GetComponent<RectTransform>()->ScreenRect();
    return engine->ScreenToWorld({r.x + r.w / 2, r.y + r.h / 2});
  }
};

TEST(TouchDispatch, TheCursorArmsStrictlyWithinReachAndFollowsTheMouseCell) {
  const struct {
    float distance;
    bool arms;
  } cases[] = {{3.99f, true}, {4.0f, false}, {4.3f, false}};
  for (const auto& k : cases) {
    Dispatch f;
    f.MouseDown({k.distance, 1});
    EXPECT_EQ(f.cursor().follow, k.arms) << k.distance;
    EXPECT_EQ(f.CursorShown(), k.arms) << k.distance;
    if (!k.arms) continue;
    // Held, it marks the mouse's cell from frame to frame; released anywhere, it hides.
    f.in().SetMousePosition(f.Screen({-2.5f, 2.3f}));
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.c->blockCursor->position().x, -3.2f);
    EXPECT_FLOAT_EQ(f.c->blockCursor->position().y, 1.6f);
    f.MouseUp({20, 20});
    EXPECT_FALSE(f.cursor().follow);
    EXPECT_FALSE(f.CursorShown());
  }
}

TEST(TouchDispatch, AClickOnEmptySpacePlacesOnlyWithAStackSelectedAndNoPanelShown) {
  Dispatch f;
  f.state.globalInvSelect = 0;
  f.Click({1.6f, 1.6f});  // empty selected slot: nothing, silently
  EXPECT_EQ(f.c->blocksCreated->childCount(), 0u);
  EXPECT_TRUE(f.c->notifications().empty());
  f.inventory().Set(0, "stone", 3, 6);
  f.c->longInventory->SetActive(true);
  f.Click({1.6f, 1.6f});
  f.c->longInventory->SetActive(false);
  f.c->pauseUI->SetActive(true);
  f.Click({-1.6f, 3.2f});  // on the pause panel, clear of its button back to the menu
  f.c->pauseUI->SetActive(false);
  EXPECT_EQ(f.c->blocksCreated->childCount(), 0u);
  f.Click({1.6f, 1.6f});
  ASSERT_EQ(f.WorldNamed("stone(Clone)").size(), 1u);
  EXPECT_EQ(f.inventory().invSize[0], 2);
}

TEST(TouchDispatch, AClickOnABlockBreaksItStrictlyWithinActionReach) {
  const struct {
    float distance;
    bool breaks;
  } cases[] = {{4.59f, true}, {4.6f, false}, {2.0f, true}};
  for (const auto& k : cases) {
    Dispatch f;
    // A stone block whose cell holds the pressed point (distance from the reach centre (0, 1)).
    const Vec2 press{k.distance, 1};
    f.Place(6, TouchControl::Snap(press.x), 1.6f);
    f.Frames(1);
    f.Click(press);
    EXPECT_EQ(f.WorldNamed("stone(Clone)").size(), k.breaks ? 0u : 1u) << k.distance;
    EXPECT_EQ(f.LooseItems().size(), k.breaks ? 1u : 0u) << k.distance;
    EXPECT_FALSE(f.cursor().follow);
  }
}

// A press on the world out of action reach does nothing but show the cursor's "no" look on that
// cell for a moment; a press in reach arms the cursor in its normal look.
TEST(TouchDispatch, APressOutOfReachShowsTheCursorSayingNoForAMoment) {
  const struct {
    const char* what;
    Vec2 press;
    bool block;  // a stone block in the pressed cell
    bool refused;
  } cases[] = {
      {"empty space far away", {8, 1}, false, true},
      {"a block far away", {6.4f, 1}, true, true},
      {"a block in reach", {3.2f, 1}, true, false},
      {"empty space in reach", {1.6f, 1.6f}, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Dispatch f;
    if (k.block) f.Place(6, TouchControl::Snap(k.press.x), TouchControl::Snap(k.press.y));
    f.Frames(1);
    f.Click(k.press);
    EXPECT_EQ(f.cursor().refusing(), k.refused);
    EXPECT_EQ(f.CursorShown(), k.refused);
    if (k.refused) {
      const Vec3 at = f.c->blockCursor->position();
      EXPECT_FLOAT_EQ(at.x, TouchControl::Snap(k.press.x));
      EXPECT_LT(f.c->blockCursor->GetComponent<SpriteRenderer>()->color.g, 0.5f);  // red
      EXPECT_EQ(f.WorldNamed("stone(Clone)").size(), k.block ? 1u : 0u);           // nothing broken
    }
    f.Frames(static_cast<int>(BlockCursor::kRefusalSeconds * 60) + 2);
    EXPECT_FALSE(f.cursor().refusing());
    EXPECT_FALSE(f.CursorShown());
  }
}

// A chicken stands anywhere, not in a cell: one at x 0.6 reaches with its collider (and its
// picture) 0.3 into the next cell. A tap acts on the cell the cursor marks: the block under the
// pointer goes before a chicken reaching over it, and a chicken goes for a tap where it is the
// only thing under the pointer. Before, the press broke whatever Box2D listed first: for a
// passable trunk the chicken.
TEST(TouchDispatch, ATapOnABlockBesideAChickenBreaksTheBlockAndOnlyATapOnTheChickenKillsIt) {
  const struct {
    const char* what;
    std::optional<Kind> block;  // in the cell right of the chicken's, at (1.6, 1.6)
    int flag;                   // the record's fourth field: passable wood
    float tapX;                 // at y 1.6
    bool blockGoes, chickenGoes;
  } cases[] = {
      {"a passable trunk, over the chicken's tail", Kind::Wood, 1, 0.85f, true, false},
      {"a passable trunk, where the chicken reaches", Kind::Wood, 1, 1.05f, true, false},
      {"a ladder, where the chicken reaches", Kind::Ladder, 0, 1.05f, true, false},
      {"a passable trunk, on the chicken's own cell", Kind::Wood, 1, 0.3f, false, true},
      {"an empty cell, where the chicken reaches", std::nullopt, 0, 0.95f, false, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Dispatch f;
    f.SetPlayer({1.6f, 4.6f});  // above the row, every tap within reach
    for (int i = -3; i <= 3; ++i) f.Place(0, 1.6f * static_cast<float>(i), 0);
    ObjRef block;
    if (k.block) {
      block = f.c->CopyForRecord(*f.c->blocksOri->child(Index(*k.block)), *k.block, 1.6f, 1.6f,
                                 k.flag, 1);
      block->SetActive(true);
    }
    Object* chicken = f.engine->Instantiate(*f.c->animalsFolder->child(kinds::kChickenTemplate),
                                            Vec3{0.6f, 1.45f, 0}, f.c->blocksCreated.get());
    chicken->SetActive(true);
    const ObjRef chickenRef(chicken);
    f.Frames(1);
    chicken->GetComponent<Chicken>()->StopAllRoutines();  // it stands where it was put
    f.Frames(30);
    ASSERT_NEAR(chicken->position().x, 0.6f, 0.01f);
    f.Click({k.tapX, 1.6f});
    if (k.block) {
      EXPECT_EQ(!block, k.blockGoes);
    }
    EXPECT_EQ(!chickenRef, k.chickenGoes);
  }
}

// A right click only places: the selected item into an empty cell, and on a door it opens or
// shuts it; a block, a chicken or a slot under it is left as it is, and so is a covered world.
TEST(TouchDispatch, ARightClickPlacesOrWorksADoorAndNeverBreaksOrKills) {
  enum class In { Nothing, Stone, Chicken, ClosedDoor, OpenDoor };
  enum class Cover { None, Pause, Page };
  const struct {
    const char* what;
    In in;  // what stands in the cell at (1.6, 1.6)
    Vec2 click;
    bool selected;  // a stack of 3 grass in the selected slot
    Cover cover;
    bool placed;  // a grass block came, one item less
    bool refused;
  } cases[] = {
      {"an empty cell", In::Nothing, {1.6f, 1.6f}, true, Cover::None, true, false},
      {"an empty cell, nothing selected",
       In::Nothing,
       {1.6f, 1.6f},
       false,
       Cover::None,
       false,
       false},
      {"an empty cell out of reach", In::Nothing, {6.4f, 1.6f}, true, Cover::None, false, true},
      {"an empty cell while paused", In::Nothing, {1.6f, 1.6f}, true, Cover::Pause, false, false},
      {"an empty cell under the long page",
       In::Nothing,
       {1.6f, 1.6f},
       true,
       Cover::Page,
       false,
       false},
      {"a stone block", In::Stone, {1.6f, 1.6f}, true, Cover::None, false, false},
      {"a chicken", In::Chicken, {1.6f, 1.6f}, true, Cover::None, false, false},
      {"a closed door", In::ClosedDoor, {1.6f, 1.6f}, true, Cover::None, false, false},
      {"an open door", In::OpenDoor, {1.6f, 1.6f}, true, Cover::None, false, false},
      {"a closed door while paused",
       In::ClosedDoor,
       {1.6f, 1.6f},
       true,
       Cover::Pause,
       false,
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Dispatch f;
    f.SetPlayer({0, 3.2f});  // above a row of grass, (1.6, 1.6) in reach
    for (int i = -3; i <= 3; ++i) f.Place(0, 1.6f * static_cast<float>(i), 0);
    ObjRef thing;
    if (k.in == In::Stone) thing = f.Place(6, 1.6f, 1.6f);
    if (k.in == In::ClosedDoor || k.in == In::OpenDoor) thing = f.Place(38, 1.6f, 1.6f);
    if (k.in == In::Chicken) {
      thing = f.engine->Instantiate(*f.c->animalsFolder->child(kinds::kChickenTemplate),
                                    Vec3{1.6f, 1.45f, 0}, f.c->blocksCreated.get());
      thing->SetActive(true);
    }
    f.Frames(1);
    if (k.in == In::Chicken) thing->GetComponent<Chicken>()->StopAllRoutines();
    Door* door = thing ? thing->GetComponent<Door>() : nullptr;
    if (k.in == In::OpenDoor) door->OpenDoor();
    if (k.in == In::ClosedDoor) door->CloseDoor();
    if (k.selected) f.inventory().Set(0, "grass", 3, 0);
    f.state.globalInvSelect = 0;
    f.Frames(1);
    const size_t worldBefore = f.c->blocksCreated->childCount();
    if (k.cover == Cover::Pause) f.c->pauseUI->SetActive(true);
    if (k.cover == Cover::Page) f.c->longInventory->SetActive(true);
    f.RightClick(k.click);
    EXPECT_EQ(f.cursor().refusing(), k.refused);
    f.c->pauseUI->SetActive(false);
    f.c->longInventory->SetActive(false);
    EXPECT_EQ(f.c->blocksCreated->childCount(), worldBefore + (k.placed ? 1 : 0));
    if (k.selected) {
      EXPECT_EQ(f.inventory().invSize[0], k.placed ? 2 : 3);
    }
    EXPECT_TRUE(f.LooseItems().empty());  // nothing broken, nothing killed
    EXPECT_EQ(static_cast<bool>(thing), k.in != In::Nothing);
    const bool worked = k.cover == Cover::None;
    if (door) {
      EXPECT_EQ(door->openned, (k.in == In::OpenDoor) != worked);
    }
    EXPECT_FALSE(f.CursorShown() && !k.refused);  // the release hid the cursor
  }
}

// The right button is not a tap on the UI: a slot under it is neither selected nor dragged.
TEST(TouchDispatch, ARightClickOnASlotNeitherSelectsNorDragsIt) {
  Dispatch f;
  f.inventory().Set(3, "grass", 3, 0);
  f.state.globalInvSelect = 0;
  f.in().SetMousePosition(f.Screen(f.Centre("InvSlot3")));
  f.in().SetRightMouseButton(true);
  f.Frames(1);
  EXPECT_EQ(f.state.globalInvSelect, 0);
  EXPECT_FALSE(f.c->moverInventory->activeSelf());
  f.in().SetRightMouseButton(false);
  f.Frames(1);
  EXPECT_EQ(f.state.globalInvSelect, 0);
  EXPECT_EQ(f.inventory().invSize[3], 3);
}

TEST(TouchDispatch, PanelsStopBreakingButNotSlotDrags) {
  Dispatch f;
  f.Place(6, 1.6f, 1.6f);
  f.Frames(1);
  f.inventory().Set(8, "grass", 30, 0);
  f.c->longInventory->SetActive(true);
  f.Frames(1);
  f.Click({1.6f, 1.6f});
  EXPECT_EQ(f.WorldNamed("stone(Clone)").size(), 1u);
  // A press on a long-page slot starts a drag from it.
  f.MouseDown(f.Centre("InvSlot8"));
  EXPECT_EQ(f.record().invObj.get(), f.c->invButtons[8].get());
  EXPECT_EQ(f.record().invSize, 30);
  EXPECT_TRUE(f.c->moverInventory->activeSelf());
  // A release over no slot hides the icon and forgets the drag; the stack stays.
  f.MouseUp({-10, 8});  // beside the page, over nothing
  EXPECT_FALSE(f.c->moverInventory->activeSelf());
  EXPECT_EQ(f.record().invSize, 0);
  EXPECT_EQ(f.record().invObj.get(), nullptr);
  EXPECT_EQ(f.inventory().invSize[8], 30);
}

TEST(TouchDispatch, TheMoreButtonNeitherDragsNorBreaksWhatLiesUnderIt) {
  Dispatch f;
  // The camera follows the figure, so a button at the screen's edge lies out of reach: hold the
  // camera still for the one frame of the press, with the figure right under the button.
  const Vec3 camera = f.c->object().position();
  const Vec2 more = f.Centre("MoreItemButton");
  const Vec2 screen = f.Screen(more);
  f.SetPlayer({more.x, more.y - 1.5f});
  f.c->object().SetPosition(camera);
  f.Place(6, TouchControl::Snap(more.x), TouchControl::Snap(more.y));
  f.in().SetMousePosition(screen);
  f.in().SetMouseButton(true);
  f.Frames(1);
  EXPECT_EQ(f.WorldNamed("stone(Clone)").size(), 1u);
  EXPECT_EQ(f.record().invObj.get(), nullptr);
  f.in().SetMouseButton(false);
  f.Frames(1);
}

TEST(TouchDispatch, PhonesUseTouchesInListOrderAndACancelledTouchNeverReleases) {
  Dispatch f("android");
  f.Place(6, 1.6f, 1.6f);
  f.Frames(1);
  // The mouse is not read on a phone.
  f.Click({1.6f, 1.6f});
  EXPECT_EQ(f.WorldNamed("stone(Clone)").size(), 1u);
  // A finger arms the cursor in the pressed cell and breaks the block.
  f.Touch(3, TouchPhase::Began, {1.7f, 1.5f});
  f.Frames(1);
  EXPECT_EQ(f.WorldNamed("stone(Clone)").size(), 0u);
  EXPECT_TRUE(f.CursorShown());
  EXPECT_FLOAT_EQ(f.c->blockCursor->position().x, 1.6f);
  // Cancelled: no release, so the cursor stays armed until another finger lifts.
  f.Touch(3, TouchPhase::Canceled, {1.7f, 1.5f});
  f.Frames(1);
  EXPECT_TRUE(f.cursor().follow);
  f.Touch(4, TouchPhase::Began, {9, 9});
  f.Frames(1);
  f.Touch(4, TouchPhase::Ended, {9, 9});
  f.Frames(1);
  EXPECT_FALSE(f.cursor().follow);
  EXPECT_FALSE(f.CursorShown());
}

}  // namespace
