// Dragging stacks between slot buttons with the real press and release dispatch: merges, swaps,
// selecting a short-bar slot, the drag icon following its pointer, and the guards around them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "core/kinds.h"
#include "editing/touch_control.h"
#include "inventory/chest.h"
#include "inventory/inventory_button.h"
#include "inventory/inventory_mover.h"
#include "inventory/mover_inventory.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "support/real_level_fixture.h"

namespace {

// Searches depth first: the object's own component wins over any in its children, and children are
// tried in order. Returns nullptr when the whole subtree has none.
template <class T>
T* FindInTree(Object* o) {
  if (T* t = o->GetComponent<T>()) return t;
  for (Object* child : o->children())
    if (T* t = FindInTree<T>(child)) return t;
  return nullptr;
}

// One slot's contents as a plain value, used both to fill slots and to state what a test expects.
// It stays an aggregate so table rows can write {"grass", 5, 0}.
struct Stack {
  std::string name;
  int32_t size = 0;
  int32_t index = 0;
};
// Index 0 is also the index the tests use for grass, so a free slot cannot be told by its index
// alone; the size of 0 marks it.
const Stack kFree{};

enum class Side { Inv, Chest };

// Starts each test with every inventory slot free, slot 0 selected and both pages shown over a
// placed chest. A test fills slots with Put, drives the drag through engine input and reads the
// result with At. Table tests build a new one per row, so no stack, record or selection leaks
// between cases.
struct Dragging : RealLevelFixture {
  TouchControl* touch = nullptr;
  // Not owned. Some tests destroy this object, and from then on chestSlots(), and Put or At with
  // Side::Chest, must not be called.
  Object* chest = nullptr;

  // The platform name goes to the base fixture: the default suits the mouse tests, and the finger
  // tests pass "android".
  explicit Dragging(const std::string& platform = "desktop") : RealLevelFixture(platform) {
    LoadEmptyLevel({0, 0});
    // The scene may not carry the drag pieces yet: add whatever is missing.
    for (Object* root : engine->Roots())
      if (!touch) touch = FindInTree<TouchControl>(root);
    // Reached with touch still null only if no root's tree holds a TouchControl, so an existing
    // one is reused and never doubled.
    if (!touch) touch = engine->CreateObject("TouchControl")->AddComponent<TouchControl>();
    // The object has to exist before the next check, which dereferences globalMover to look for
    // its component.
    if (!inventory().globalMover) inventory().globalMover = engine->CreateObject("InventoryMover");
    if (!inventory().globalMover->GetComponent<InventoryMover>())
      inventory().globalMover->AddComponent<InventoryMover>();
    if (!c->moverInventory->GetComponent<MoverInventory>())
      c->moverInventory->AddComponent<MoverInventory>();
    // Empty slots, slot 0 selected, the long page shown over a chest the player has open.
    for (size_t i = 0; i < inventory().size(); ++i) inventory().Clear(i);
    inventory().LoadItemsOnInventory();
    state.globalInvSelect = 0;
    chest = Place(9, 1.6f, 0);
    // chestCol names the chest the player is at. Tests clear it to stand for walking away while
    // the chest object itself lives on.
    playerState().chestCol = chest;
    c->longInventory->SetActive(true);
    c->chestInventory->SetActive(true);
    Frames(1);
  }

  // The drag in progress: name, size and index of the carried stack, and the pressed button in
  // invObj. The constructor makes sure the component exists, so it is dereferenced unchecked.
  InventoryMover& record() const {
    return *inventory().globalMover->GetComponent<InventoryMover>();
  }
  Chest& chestSlots() const { return *chest->GetComponent<Chest>(); }
  // Inventory and chest share the SlotArrays type, which lets Put and At treat both alike. The
  // reference is to the live arrays, so writes through it change the game state.
  SlotArrays& SlotsOf(Side side) const {
    if (side == Side::Inv) return inventory();
    return chestSlots();
  }
  // The slot is not range checked, so it must be a valid index for that side. The table test
  // asserts the result is not null before pressing it.
  Object* Button(Side side, int slot) const {
    const auto i = static_cast<size_t>(slot);
    return side == Side::Inv ? c->invButtons[i].get() : c->cheButtons[i].get();
  }
  // Writing the arrays does not redraw anything, so an inventory slot also gets RefreshItem. Chest
  // buttons are not refreshed here, so a chest stack is checked by its slot and not by its
  // picture.
  void Put(Side side, int slot, const Stack& s) {
    SlotsOf(side).Set(static_cast<size_t>(slot), s.name, s.size, s.index);
    if (side == Side::Inv) inventory().RefreshItem(slot, s.index);
  }
  // Returns a copy, so a value read before a drag is not changed by it.
  Stack At(Side side, int slot) const {
    const SlotArrays& a = SlotsOf(side);
    const auto i = static_cast<size_t>(slot);
    return {a.invName[i], a.invSize[i], a.invIndex[i]};
  }

  // Middle of the element in screen coordinates, the space mouse and touch input use: a rect at x
  // 100 with width 40 gives 120. The object needs a RectTransform of its own.
  static Vec2 Centre(const Object* ui) {
    const Rect r = ui->GetComponent<RectTransform>()->ScreenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // The position is set before the button, so the one frame that sees the press already finds the
  // pointer at the right place. The button stays held until ReleaseMouse.
  void PressMouse(Vec2 at) {
    engine->input().SetMousePosition(at);
    engine->input().SetMouseButton(true);
    Frames(1);
  }
  // Move and release fall in the same frame, so no frame runs with the button still held over the
  // target.
  void ReleaseMouse(Vec2 at) {
    engine->input().SetMousePosition(at);
    engine->input().SetMouseButton(false);
    Frames(1);
  }
  // Takes two frames, one for the press and one for the release. Passing the same object twice
  // makes a tap.
  void Drag(const Object* from, const Object* to) {
    PressMouse(Centre(from));
    ReleaseMouse(Centre(to));
  }

  // Child 0 of a slot button holds the icon and child 1 the count text. Both accessors return
  // references into the live UI, which follow later redraws.
  const Sprite& IconOf(int invSlot) const {
    return c->invButtons[static_cast<size_t>(invSlot)]->child(0)->GetComponent<UiImage>()->sprite;
  }
  const std::string& CountOf(int invSlot) const {
    return c->invButtons[static_cast<size_t>(invSlot)]->child(1)->GetComponent<UiText>()->text;
  }
  // The picture a slot should show. The children of itemsOri are ordered by item index, so the
  // index doubles as the child position.
  const Sprite& ItemArt(int32_t index) const {
    return c->itemsOri->child(static_cast<size_t>(index))->GetComponent<SpriteRenderer>()->sprite();
  }
  bool EatShown() const { return c->buttonsUI[1]->activeSelf(); }
  Rect FrameRect() const { return c->shortInvFrame->GetComponent<RectTransform>()->ScreenRect(); }

  // A key pressed and let go, as the player does.
  void Tap(Key key) {
    // Press and release each get a frame. Without the second one, repeated taps of the same key
    // would look like one long hold.
    engine->input().SetKey(key, true);
    Frames(1);
    engine->input().SetKey(key, false);
    Frames(1);
  }
  // A loose item beside the figure's feet: it meets the figure in the next step and is picked up.
  void LooseBesideFeet(Kind kind) {
    Object* item = engine->Instantiate(*c->itemsOri->child(static_cast<size_t>(Code(kind))),
                                       Vec3{0.5f, -1.35f, 0});
    item->SetActive(true);
    // Without gravity the item keeps its height beside the feet instead of falling away before the
    // figure touches it.
    item->GetComponent<Rigidbody>()->SetGravityScale(0);
    Frames(3);
  }
  // A chest under the figure standing at (x, 0), inside its trigger sensor.
  Object* ChestUnderFeet(float x) {
    Object* chestObj = Place(Code(Kind::Chest), x, 0);
    const Rect b = chestObj->GetComponent<Collider>()->Bounds();
    // The bounds were measured with the chest at height 0, so their top edge is its offset from
    // the origin. If that top is 0.8, the chest moves to -2.4 and its top lies at -1.6.
    chestObj->SetPosition({x, -1.6f - (b.y + b.h), 0});
    return chestObj;
  }
  size_t LooseCount() const { return LooseItems().size(); }
};

// Takes name and index from the same kind, so the two cannot disagree in an expected stack.
Stack Of(Kind kind, int32_t size) {
  return {std::string(ItemName(kind)), size, Code(kind)};
}

// Compares field by field with non-fatal checks, so a failure names the case and shows each field
// that differs.
void ExpectStack(const Stack& got, const Stack& want, const std::string& what) {
  EXPECT_EQ(got.name, want.name) << what;
  EXPECT_EQ(got.size, want.size) << what;
  EXPECT_EQ(got.index, want.index) << what;
}

// Screen to world conversion works in floats, so each axis is allowed an error of 0.001.
void ExpectNear(Vec2 got, Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// Drops the depth so a world position can be compared with the flat result of ScreenToWorld.
Vec2 Flat(Vec3 p) {
  return {p.x, p.y};
}

// Rows follow four rules: a free target takes the whole stack, the same kind adds up (5 + 30 =
// 35), another kind swaps, and a sum above INT32_MAX changes neither slot. INT32_MAX - 5 plus 5
// just fits, while INT32_MAX - 1 plus 2 does not.
TEST(SlotDrag, MovesMergesAndSwapsBetweenInventoryAndChestSlots) {
  const Stack grass5{"grass", 5, 0}, grass30{"grass", 30, 0}, stone{"stone", 4, 6},
      wood{"wood", 7, 2};
  const struct {
    const char* what;
    Side fromSide;
    int fromSlot;
    Stack from;
    Side toSide;
    int toSlot;
    Stack to;
    Stack wantFrom, wantTo;
  } cases[] = {
      {"short bar onto a free page slot", Side::Inv, 2, grass5, Side::Inv, 9, kFree, kFree, grass5},
      {"onto the same kind", Side::Inv, 2, grass5, Side::Inv, 9, grass30, kFree, {"grass", 35, 0}},
      {"onto another kind", Side::Inv, 1, stone, Side::Inv, 3, wood, wood, stone},
      {"page onto the short bar", Side::Inv, 20, wood, Side::Inv, 0, kFree, kFree, wood},
      {"inventory into the chest's kind",
       Side::Inv,
       9,
       grass5,
       Side::Chest,
       3,
       grass30,
       kFree,
       {"grass", 35, 0}},
      {"inventory into another chest kind", Side::Inv, 9, stone, Side::Chest, 3, wood, wood, stone},
      {"chest onto the inventory's kind",
       Side::Chest,
       0,
       grass5,
       Side::Inv,
       9,
       grass30,
       kFree,
       {"grass", 35, 0}},
      {"chest onto another inventory kind", Side::Chest, 0, stone, Side::Inv, 9, wood, wood, stone},
      {"chest onto a free chest slot", Side::Chest, 0, stone, Side::Chest, 5, kFree, kFree, stone},
      {"chest onto the same kind in the chest",
       Side::Chest,
       0,
       grass5,
       Side::Chest,
       5,
       {"grass", 1, 0},
       kFree,
       {"grass", 6, 0}},
      {"chest onto another chest kind", Side::Chest, 0, stone, Side::Chest, 20, wood, wood, stone},
      // A merge past the largest count is refused like a full slot: both stacks stay.
      {"merge past INT32_MAX",
       Side::Inv,
       9,
       {"grass", INT32_MAX, 0},
       Side::Inv,
       10,
       {"grass", 1, 0},
       {"grass", INT32_MAX, 0},
       {"grass", 1, 0}},
      {"merge past INT32_MAX into the chest",
       Side::Inv,
       9,
       {"grass", 2, 0},
       Side::Chest,
       3,
       {"grass", INT32_MAX - 1, 0},
       {"grass", 2, 0},
       {"grass", INT32_MAX - 1, 0}},
      {"merge up to INT32_MAX from the chest",
       Side::Chest,
       0,
       {"grass", INT32_MAX - 5, 0},
       Side::Inv,
       9,
       {"grass", 5, 0},
       kFree,
       {"grass", INT32_MAX, 0}},
      // Slots 6 and 28 have their buttons on the long page like any other.
      {"short bar onto slot 6", Side::Inv, 2, grass5, Side::Inv, 6, kFree, kFree, grass5},
      {"slot 28 into the chest", Side::Inv, 28, stone, Side::Chest, 4, wood, wood, stone},
      {"chest onto slot 28's kind",
       Side::Chest,
       1,
       grass5,
       Side::Inv,
       28,
       grass30,
       kFree,
       {"grass", 35, 0}},
  };
  for (const auto& k : cases) {
    Dragging f;
    ASSERT_NE(f.Button(k.fromSide, k.fromSlot), nullptr) << k.what;
    ASSERT_NE(f.Button(k.toSide, k.toSlot), nullptr) << k.what;
    f.Put(k.fromSide, k.fromSlot, k.from);
    f.Put(k.toSide, k.toSlot, k.to);
    f.Drag(f.Button(k.fromSide, k.fromSlot), f.Button(k.toSide, k.toSlot));
    ExpectStack(f.At(k.fromSide, k.fromSlot), k.wantFrom, std::string(k.what) + ": source");
    ExpectStack(f.At(k.toSide, k.toSlot), k.wantTo, std::string(k.what) + ": target");
    // The inventory buttons are redrawn from the new slots (a stack below 1 draws as empty).
    for (const auto& [side, slot, want] : {std::tuple{k.fromSide, k.fromSlot, k.wantFrom},
                                           std::tuple{k.toSide, k.toSlot, k.wantTo}}) {
      // Put draws only inventory buttons, so icon and count are compared for that side alone.
      if (side != Side::Inv) continue;
      const bool drawn = want.size > 0;
      EXPECT_EQ(f.IconOf(slot), drawn ? f.ItemArt(want.index) : f.c->transparentSprite) << k.what;
      EXPECT_EQ(f.CountOf(slot), drawn ? std::to_string(want.size) : "") << k.what;
    }
    // The record must be cleared after a refused merge as well, or the stack would still count as
    // carried.
    EXPECT_EQ(f.record().invSize, 0) << k.what;
  }
}

TEST(SlotDrag, ThePressCarriesTheStackUnderTheMouseUntilTheRelease) {
  Dragging f;
  f.Put(Side::Inv, 2, {"grass", 5, 0});
  Object* icon = f.c->moverInventory.get();
  // Taken before the press so the same point serves for the input and for the expected icon
  // position.
  const Vec2 press = Dragging::Centre(f.Button(Side::Inv, 2));
  f.PressMouse(press);
  EXPECT_EQ(f.record().invName, "grass");
  EXPECT_EQ(f.record().invSize, 5);
  EXPECT_EQ(f.record().invIndex, 0);
  EXPECT_TRUE(f.record().invObj == ObjRef(f.Button(Side::Inv, 2)));
  ASSERT_TRUE(icon->activeSelf());
  auto* art = icon->GetComponent<SpriteRenderer>();
  EXPECT_EQ(art->sprite(), f.ItemArt(0));
  EXPECT_TRUE(art->visible());
  // The icon is a world object while the pointer is in screen coordinates, so the expected place
  // goes through ScreenToWorld.
  ExpectNear(Flat(icon->position()), f.engine->ScreenToWorld(press));
  EXPECT_EQ(icon->position().z, 0);

  // Far enough from the pressed button that no slot lies under the pointer, which the release
  // below relies on.
  const Vec2 held{press.x + 150, press.y + 220};
  f.engine->input().SetMousePosition(held);
  f.Frames(1);
  ExpectNear(Flat(icon->position()), f.engine->ScreenToWorld(held));

  // Released over no slot: nothing moves, the icon hides, the record forgets the drag but not the
  // name it carried.
  f.ReleaseMouse(held);
  ExpectStack(f.At(Side::Inv, 2), {"grass", 5, 0}, "source");
  EXPECT_FALSE(icon->activeSelf());
  // Hiding covers both the object and its renderer; the two are checked separately.
  EXPECT_FALSE(art->enabled());
  EXPECT_EQ(f.record().invSize, 0);
  EXPECT_FALSE(f.record().invObj);
  EXPECT_EQ(f.record().invName, "grass");
}

TEST(SlotDrag, APressOnAFreeSlotCarriesNothingButRemembersTheButton) {
  Dragging f;
  // Slot 5 is filled so that a wrong swap would show: treating the empty press as a drag would
  // pull the stone into slot 4.
  f.Put(Side::Inv, 5, {"stone", 4, 6});
  f.PressMouse(Dragging::Centre(f.Button(Side::Inv, 4)));
  EXPECT_EQ(f.record().invSize, 0);
  // The button is kept although nothing is carried, because a tap on a free short-bar slot must
  // still be able to select it.
  EXPECT_TRUE(f.record().invObj == ObjRef(f.Button(Side::Inv, 4)));
  EXPECT_FALSE(f.c->moverInventory->activeSelf());
  // Released on another slot: nothing moves and nothing is selected.
  const Rect frameBefore = f.FrameRect();
  f.ReleaseMouse(Dragging::Centre(f.Button(Side::Inv, 5)));
  ExpectStack(f.At(Side::Inv, 4), kFree, "pressed slot");
  ExpectStack(f.At(Side::Inv, 5), {"stone", 4, 6}, "released slot");
  EXPECT_EQ(f.state.globalInvSelect, 0);
  EXPECT_EQ(f.FrameRect(), frameBefore);
}

TEST(SlotDrag, ATapOnAShortBarSlotSelectsItAndMovesTheFrameOverIt) {
  const struct {
    const char* what;
    Stack inSlot4;
    bool eatShown;
  } cases[] = {
      {"food", {"egg", 10, 54}, true},
      {"not food", {"stone", 4, 6}, false},
      {"free slot", kFree, false},
  };
  for (const auto& k : cases) {
    Dragging f;
    // Slot 0 holds food, so the eat button is shown before the tap.
    f.Put(Side::Inv, 0, {"wheat", 1, 37});
    // Put redraws the slot but the eat button depends on the selected item, so it is brought up to
    // date here before the tap is tested.
    f.inventory().SetSelectedForButtonUI();
    ASSERT_TRUE(f.EatShown());
    f.Put(Side::Inv, 4, k.inSlot4);
    Object* button = f.Button(Side::Inv, 4);
    f.Drag(button, button);
    EXPECT_EQ(f.state.globalInvSelect, 4) << k.what;
    EXPECT_EQ(f.EatShown(), k.eatShown) << k.what;
    ExpectStack(f.At(Side::Inv, 4), k.inSlot4, k.what);
    const Rect frame = f.FrameRect();
    const Vec2 centre = Dragging::Centre(button);
    // Only the centres are compared, since the frame need not have the same size as the button.
    EXPECT_NEAR(frame.x + frame.w / 2, centre.x, 1e-3f) << k.what;
    EXPECT_NEAR(frame.y + frame.h / 2, centre.y, 1e-3f) << k.what;
  }
}

// Unlike short-bar slots, these are not selected by a tap. The stack must also not merge with
// itself: 5 stays 5, neither doubled nor emptied.
TEST(SlotDrag, ReleasingOnTheSourcePageOrChestButtonChangesNothing) {
  const struct {
    Side side;
    int slot;
  } cases[] = {{Side::Inv, 9}, {Side::Chest, 0}};
  for (const auto& k : cases) {
    Dragging f;
    f.Put(k.side, k.slot, {"grass", 5, 0});
    const Rect frameBefore = f.FrameRect();
    f.Drag(f.Button(k.side, k.slot), f.Button(k.side, k.slot));
    ExpectStack(f.At(k.side, k.slot), {"grass", 5, 0}, "tapped slot");
    EXPECT_EQ(f.state.globalInvSelect, 0);
    EXPECT_EQ(f.FrameRect(), frameBefore);
  }
}

// Slot 0 is the selected one. The egg enters it, leaves for the chest and comes back, and no
// refresh is called by hand, so the drop itself has to update the button.
TEST(SlotDrag, TheEatButtonFollowsWhatADropLeavesInTheSelectedSlot) {
  Dragging f;
  ASSERT_FALSE(f.EatShown());
  f.Put(Side::Inv, 9, {"egg", 10, 54});
  f.Drag(f.Button(Side::Inv, 9), f.Button(Side::Inv, 0));
  EXPECT_TRUE(f.EatShown());
  f.Drag(f.Button(Side::Inv, 0), f.Button(Side::Chest, 2));
  EXPECT_FALSE(f.EatShown());
  f.Drag(f.Button(Side::Chest, 2), f.Button(Side::Inv, 0));
  EXPECT_TRUE(f.EatShown());
}

TEST(SlotDrag, AChestLeftOrBrokenDuringTheDragTakesAndGivesNothing) {
  {
    Dragging f;
    f.Put(Side::Chest, 0, {"stone", 4, 6});
    f.PressMouse(Dragging::Centre(f.Button(Side::Chest, 0)));
    // The source vanishes while the record still points to its button. Only inventory slots are
    // read afterwards, because the chest's arrays are gone.
    f.engine->DestroyImmediate(f.chest);
    f.ReleaseMouse(Dragging::Centre(f.Button(Side::Inv, 9)));
    ExpectStack(f.At(Side::Inv, 9), kFree, "chest broken mid-drag");
  }
  {
    Dragging f;
    f.Put(Side::Inv, 9, {"stone", 4, 6});
    f.PressMouse(Dragging::Centre(f.Button(Side::Inv, 9)));
    // Only the link to the chest is cut; the object survives, so its slot can still be read after
    // the release.
    f.playerState().chestCol = ObjRef();
    f.ReleaseMouse(Dragging::Centre(f.Button(Side::Chest, 0)));
    ExpectStack(f.At(Side::Inv, 9), {"stone", 4, 6}, "chest left mid-drag");
    ExpectStack(f.At(Side::Chest, 0), kFree, "chest left mid-drag");
  }
}

TEST(SlotDrag, ButtonsShowingNoSlotAreIgnored) {
  Dragging f;
  f.Put(Side::Inv, 9, {"stone", 4, 6});
  Object* stray = f.engine->CreateObject("StraySlot");
  stray->tag = "invButton";
  // Carries the right tag and component, but its index 99 stands for no slot, so the index has to
  // be checked before the arrays are touched.
  stray->AddComponent<InventoryButton>(true, 99);
  Object* bare = f.engine->CreateObject("BareSlot");
  bare->tag = "cheButton";  // no ChestInventoryButton

  // Pick and drop are called directly because the two made-up buttons are given no place on screen
  // to press. A good source meets both bad targets first, then the bad button serves as the
  // source.
  f.touch->PickItemFromButton(f.Button(Side::Inv, 9), {std::nullopt, {0, 0}});
  f.touch->DropItemOnButton(stray);
  f.touch->DropItemOnButton(bare);
  f.touch->PickItemFromButton(stray, {std::nullopt, {0, 0}});
  f.touch->DropItemOnButton(stray);
  ExpectStack(f.At(Side::Inv, 9), {"stone", 4, 6}, "source");
  EXPECT_EQ(f.state.globalInvSelect, 0);
  // A drag from a slot that no button shows moves nothing either.
  f.touch->DropItemOnButton(f.Button(Side::Inv, 10));
  ExpectStack(f.At(Side::Inv, 10), kFree, "target");
}

TEST(SlotDrag, OnPhonesTheIconFollowsOnlyTheFingerThatStartedTheDrag) {
  Dragging f("android");
  f.Put(Side::Inv, 2, {"grass", 5, 0});
  Input& in = f.engine->input();
  Object* icon = f.c->moverInventory.get();
  const Vec2 start = Dragging::Centre(f.Button(Side::Inv, 2));
  // The ids 3 and 7 differ from the fingers' positions in a list, so the drag has to be matched by
  // id.
  in.SetTouch({3, TouchPhase::Began, start});
  f.Frames(1);
  ASSERT_TRUE(icon->activeSelf());
  ExpectNear(Flat(icon->position()), f.engine->ScreenToWorld(start));

  // A second finger lands far from the figure while the first moves.
  const Vec2 moved{start.x + 40, start.y + 300};
  // The new finger is reported before the dragging one in the same frame, so taking whichever
  // touch comes first would move the icon to the wrong place.
  in.SetTouch({7, TouchPhase::Began, {1200, 650}});
  in.SetTouch({3, TouchPhase::Moved, moved});
  f.Frames(1);
  ExpectNear(Flat(icon->position()), f.engine->ScreenToWorld(moved));
  // Only the other finger moves in this frame, and the icon must stay where the first one left it.
  in.SetTouch({7, TouchPhase::Moved, {1100, 600}});
  f.Frames(1);
  ExpectNear(Flat(icon->position()), f.engine->ScreenToWorld(moved));

  // The first finger lifts over a page slot: the stack lands there.
  in.SetTouch({3, TouchPhase::Ended, Dragging::Centre(f.Button(Side::Inv, 9))});
  f.Frames(1);
  ExpectStack(f.At(Side::Inv, 9), {"grass", 5, 0}, "target");
  ExpectStack(f.At(Side::Inv, 2), kFree, "source");
  EXPECT_FALSE(icon->activeSelf());
}

// The source slot keeps its stack during a drag and can change meanwhile: the release moves what
// it holds then, and a source that no longer holds the item picked up moves nothing.
TEST(SlotDrag, TheReleaseMovesWhatTheSourceSlotHoldsThen) {
  const struct {
    const char* what;
    int from;
    Stack picked;
    int to;
    // Runs between press and release with the mouse button still held, so it changes the source
    // slot in the middle of the drag.
    std::function<void(Dragging&)> meanwhile;
    bool carrying;  // still carrying at the release
    Stack wantFrom, wantTo;
    // Items left lying in the world at the end: each tap of Q adds one, and a loose item that is
    // picked up no longer counts.
    size_t loose;
  } cases[] = {
      {"three dropped with Q", 0, Of(Kind::Stone, 10), 1,
       [](Dragging& f) {
         // Q throws one item at a time out of selected slot 0, which is also the drag's source: 10
         // - 3 leaves 7 to move.
         for (int i = 0; i < 3; ++i) f.Tap(Key::Q);
       },
       true, kFree, Of(Kind::Stone, 7), 3},
      {"one picked up onto it", 9, Of(Kind::Dirt, 5), 12,
       [](Dragging& f) { f.LooseBesideFeet(Kind::Dirt); }, true, kFree, Of(Kind::Dirt, 6), 0},
      {"all dropped", 0, Of(Kind::Stone, 2), 1,
       [](Dragging& f) {
         f.Tap(Key::Q);
         f.Tap(Key::Q);
       },
       false, kFree, kFree, 2},
      {"emptied, then filled with another kind", 0, Of(Kind::Stone, 1), 1,
       [](Dragging& f) {
         // Slot 0 has to be empty first, so that the dirt lands in it. The release then finds dirt
         // where stone was picked up and leaves it there.
         f.Tap(Key::Q);
         f.LooseBesideFeet(Kind::Dirt);
       },
       false, Of(Kind::Dirt, 1), kFree, 1},
  };
  for (const auto& k : cases) {
    Dragging f;
    // Nothing in the way of what Q throws out.
    f.engine->DestroyImmediate(f.chest);
    f.Put(Side::Inv, k.from, k.picked);
    f.PressMouse(Dragging::Centre(f.Button(Side::Inv, k.from)));
    k.meanwhile(f);
    // Gives the record and the icon a frame to catch up with the changed slot before they are
    // checked.
    f.Frames(1);
    // The record follows the source slot while it still holds the item.
    EXPECT_EQ(f.record().invSize, k.carrying ? f.At(Side::Inv, k.from).size : 0) << k.what;
    EXPECT_EQ(f.c->moverInventory->activeSelf(), k.carrying) << k.what;
    f.ReleaseMouse(Dragging::Centre(f.Button(Side::Inv, k.to)));
    ExpectStack(f.At(Side::Inv, k.from), k.wantFrom, std::string(k.what) + ": source");
    ExpectStack(f.At(Side::Inv, k.to), k.wantTo, std::string(k.what) + ": target");
    EXPECT_EQ(f.CountOf(k.to), k.wantTo.size > 0 ? std::to_string(k.wantTo.size) : "") << k.what;
    EXPECT_EQ(f.LooseCount(), k.loose) << k.what;
  }
}

// Two other fingers place blocks from the dragged stack: the release moves what is left.
TEST(SlotDrag, OnPhonesBlocksPlacedByOtherFingersDuringTheDragAreNotGivenBack) {
  Dragging f("android");
  f.c->chestInventory->SetActive(false);
  f.c->longInventory->SetActive(false);  // placing needs the page closed
  // Slot 0 is both the selected slot that blocks are placed from and the source of the drag, so
  // the two actions draw on the same stack.
  f.Put(Side::Inv, 0, Of(Kind::Stone, 10));
  Input& in = f.engine->input();
  in.SetTouch({1, TouchPhase::Began, Dragging::Centre(f.Button(Side::Inv, 0))});
  f.Frames(1);
  // The two taps aim at different cells, one on each side of the figure, so both blocks can be
  // placed in the same frame.
  in.SetTouch({2, TouchPhase::Began, f.engine->WorldToScreen({1.6f, 1.6f})});
  in.SetTouch({3, TouchPhase::Began, f.engine->WorldToScreen({-1.6f, 1.6f})});
  f.Frames(1);
  ASSERT_EQ(f.WorldNamed(std::string(ItemName(Kind::Stone)) + "(Clone)").size(), 2u);
  in.SetTouch({1, TouchPhase::Ended, Dragging::Centre(f.Button(Side::Inv, 1))});
  f.Frames(1);
  ExpectStack(f.At(Side::Inv, 0), kFree, "source");
  ExpectStack(f.At(Side::Inv, 1), Of(Kind::Stone, 8), "target");
  // The total over the inventory is 10 - 2 = 8. Moving the count noted at the press instead would
  // bring the two placed stones back.
  EXPECT_EQ(f.inventory().CountSingleItem("stone"), 8);
}

// A drag from a chest slot lasts while the figure touches that chest: walking to another chest, or
// away from every chest, ends it, and the release then moves nothing out of either chest.
TEST(SlotDrag, ADragFromAChestEndsWhenTheFigureLeavesThatChest) {
  const struct {
    const char* what;
    // The chests stand at 40 and 80: 40.3 still touches the first, 80 reaches the second and 60
    // lies between them, touching neither.
    float walkTo;
    bool carrying;
  } cases[] = {
      {"along the same chest", 40.3f, true},
      {"to another chest", 80, false},
      {"away from every chest", 60, false},
  };
  for (const auto& k : cases) {
    Dragging f;
    // Undoes the open chest the constructor set up, so that contact with the chest and the page
    // button do the opening here.
    f.c->chestInventory->SetActive(false);
    f.c->longInventory->SetActive(false);
    f.playerState().chestCol = ObjRef();
    Object* first = f.ChestUnderFeet(40);
    Object* second = f.ChestUnderFeet(80);
    first->GetComponent<Chest>()->Set(0, "coal", 4, Code(Kind::Coal));
    second->GetComponent<Chest>()->Set(0, "wood", 6, Code(Kind::Wood));
    f.SetPlayer({40, 0});
    // Physics needs some steps after the move before the chest's sensor reports the figure; the
    // check below depends on it.
    f.Frames(3);
    ASSERT_EQ(f.playerState().chestCol, ObjRef(first)) << k.what;
    const Vec2 more = Dragging::Centre(f.engine->FindByName("MoreItemButton"));
    f.PressMouse(more);
    f.ReleaseMouse(more);
    ASSERT_TRUE(f.c->chestInventory->activeSelf()) << k.what;

    f.PressMouse(Dragging::Centre(f.c->cheButtons[0].get()));
    // Confirms the drag began with the first chest's coal; otherwise the cases that expect nothing
    // to move would pass for no reason.
    ASSERT_EQ(f.record().invSize, 4) << k.what;
    f.SetPlayer({k.walkTo, 0});
    f.Frames(3);
    EXPECT_EQ(f.record().invSize >= 1, k.carrying) << k.what;
    EXPECT_EQ(f.c->moverInventory->activeSelf(), k.carrying) << k.what;
    f.ReleaseMouse(Dragging::Centre(f.Button(Side::Inv, 9)));
    const Stack coal = Of(Kind::Coal, 4);
    ExpectStack(f.At(Side::Inv, 9), k.carrying ? coal : kFree, k.what);
    const Chest& a = *first->GetComponent<Chest>();
    const Chest& b = *second->GetComponent<Chest>();
    ExpectStack({a.invName[0], a.invSize[0], a.invIndex[0]}, k.carrying ? kFree : coal, k.what);
    // Both chests fill slot 0, the slot of the pressed button. A drag that outlived the change of
    // chest could take the 6 wood from here, so this stack must stay whole in every case.
    ExpectStack({b.invName[0], b.invSize[0], b.invIndex[0]}, Of(Kind::Wood, 6), k.what);
  }
}

}  // namespace
