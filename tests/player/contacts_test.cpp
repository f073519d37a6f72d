// What the figure touches, through real physics: the ground, the stations and the bed beside or
// under it, pistons, loose items and lava.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/objects/engine.h"
#include "platform/objects/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "support/real_level_fixture.h"
#include "world/chicken.h"
#include "world/door.h"
#include "world/item_info.h"

namespace {

struct Contacts : RealLevelFixture {
  Contacts() {
    LoadEmptyLevel({0, 0});
    engine->audio().ClearHistory();
  }
  Rigidbody& body() { return *player()->GetComponent<Rigidbody>(); }
  // Block `index` right under the figure at rest at (0, 0): its top 0.1 inside the figure's trigger
  // sensor (which reaches down to -1.7) and clear of the solid feet (down to -1.5).
  Object* UnderFeet(int index, float x = 0) {
    Object* block = Place(index, x, 0);
    const Rect b = block->GetComponent<Collider>()->Bounds();
    block->SetPosition({x, -1.6f - (b.y + b.h), 0});
    return block;
  }
  // Takes the figure well away from everything; the contacts end after the next step.
  void LeaveEverything() {
    SetPlayer({0, 40});
    Frames(3);
  }
  Object* LooseItem(int index, Vec2 at) {
    Object* item =
        engine->Instantiate(*c->itemsOri->child(static_cast<size_t>(index)), Vec3{at.x, at.y, 0});
    item->SetActive(true);
    item->GetComponent<Rigidbody>()->SetGravityScale(0);
    return item;
  }
  size_t Notes(const std::string& message) const {
    size_t n = 0;
    for (const auto& note : c->notifications()) n += note.message == message ? 1 : 0;
    return n;
  }
  std::vector<std::string> ClipsOn(const std::string& objectName) const {
    std::vector<std::string> out;
    for (const SoundPlay& s : engine->audio().history())
      if (s.object == objectName) out.push_back(s.clip);
    return out;
  }
  Object* sleepButton() const { return c->buttonsUI[4].get(); }
};

constexpr const char* kFull = "YOU DON'T HAVE FREE SPACE IN INVENTORY";

TEST(PlayerGround, OnlyASolidBlockGroundsTheFigureAndOnlyItsEndUngroundsIt) {
  const struct {
    int index;
    bool solid;
  } cases[] = {{6, true}, {0, true}, {40, false}, {27, false}};  // stone, grass, water, ladder
  for (const auto& k : cases) {
    Contacts f;
    Player& p = f.playerState();
    p.grounded = p.canJump1Anim = p.canJump2Anim = false;
    f.UnderFeet(k.index);
    f.Frames(3);
    EXPECT_EQ(p.groundedCounter, k.solid ? 1 : 0) << k.index;
    EXPECT_EQ(p.grounded, k.solid) << k.index;
    EXPECT_EQ(p.canJump1Anim && p.canJump2Anim, k.solid) << k.index;
    p.grounded = true;
    f.LeaveEverything();
    EXPECT_EQ(p.groundedCounter, 0) << k.index;
    EXPECT_EQ(p.grounded, !k.solid) << k.index;
  }
}

TEST(PlayerGround, EachBlockUnderTheFeetCountsAndBreakingOneEndsItsContactAtOnce) {
  Contacts f;
  Player& p = f.playerState();
  f.body().SetGravityScale(1);
  Object* left = f.Place(6, -0.8f, -2.5f);
  f.Place(6, 0.8f, -2.5f);
  f.Frames(60);  // lands across the seam of the two
  ASSERT_EQ(p.groundedCounter, 2);
  ASSERT_TRUE(p.grounded);

  f.engine->Destroy(left);
  f.engine->Frame(0);  // the end of the frame destroys it; no physics step runs
  EXPECT_EQ(p.groundedCounter, 1);
  EXPECT_FALSE(p.grounded);
  f.Frames(3);  // the block that is left grounds the figure again at the next step
  EXPECT_TRUE(p.grounded);
  EXPECT_EQ(p.groundedCounter, 1);
}

TEST(PlayerGround, AFenceConnectorsEndLowersTheCounterThoughItsBeginningNeverRaisedIt) {
  Contacts f;
  Player& p = f.playerState();
  p.grounded = true;
  f.UnderFeet(42);  // woodFence2, tagged "block2"
  f.Frames(3);
  EXPECT_EQ(p.groundedCounter, 0);
  EXPECT_TRUE(p.grounded);
  f.LeaveEverything();
  EXPECT_EQ(p.groundedCounter, -1);
  EXPECT_FALSE(p.grounded);
}

// A figure at rest sleeps in the physics engine; whatever takes the block from under it (breaking,
// a blast, a collider switched off) wakes it, and it falls at once, not at the next key press. It
// is not held up by a sliver of the next block's corner under its side either, nor by the corner
// of the step it stood pressed against.
TEST(PlayerGround, ARestingFigureFallsAsSoonAsTheBlockUnderItGoes) {
  enum class Act { Break, BlowUp, SwitchOff };
  const struct {
    const char* name;
    Act act;
    float x;    // where the figure stands over the block at x = 0
    bool step;  // a step beside it, on the right, that it walks into first
  } cases[] = {
      {"broken", Act::Break, 0, false},
      {"blown up", Act::BlowUp, 0, false},
      {"switched off", Act::SwitchOff, 0, false},
      {"broken, the next block's corner under the figure's side", Act::Break, 0.47f, false},
      {"broken, pressed against a step", Act::Break, 0, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Contacts f;
    Object* block = f.Place(6, 0, -2.4f);
    f.Place(6, 1.6f, -2.4f);
    if (k.step) f.Place(6, 1.6f, -0.8f);
    f.SetPlayer({k.x, 0});
    f.body().SetGravityScale(1);
    if (k.step) {
      f.engine->input().SetKey(Key::Right, true);
      f.Frames(30);
      f.engine->input().SetKey(Key::Right, false);
    }
    f.Frames(90);
    ASSERT_TRUE(f.playerState().grounded);
    ASSERT_FALSE(f.body().isAwake());
    const float restY = f.player()->position().y;
    switch (k.act) {
      case Act::Break:
        f.engine->Destroy(block);
        break;
      case Act::BlowUp:
        f.engine->DestroyImmediate(block);
        break;
      case Act::SwitchOff:
        block->GetComponent<Collider>()->SetEnabled(false);
        break;
    }
    f.Frames(20);
    EXPECT_LT(f.player()->position().y, restY - 1);
  }
}

TEST(PlayerStations, TheFigureRemembersTheStationItTouchesUntilItLeaves) {
  const struct {
    int index;
    ObjRef Player::*field;
  } cases[] = {{9, &Player::chestCol},
               {10, &Player::craftingCol},
               {19, &Player::furnaceCol},
               {27, &Player::ladderCol}};
  const std::vector<ObjRef Player::*> all = {&Player::chestCol, &Player::craftingCol,
                                             &Player::furnaceCol, &Player::ladderCol,
                                             &Player::bedCol};
  for (const auto& k : cases) {
    Contacts f;
    Player& p = f.playerState();
    Object* station = f.UnderFeet(k.index);
    f.Frames(3);
    for (auto field : all) {
      EXPECT_EQ(p.*field, field == k.field ? ObjRef(station) : ObjRef()) << k.index;
    }
    f.LeaveEverything();
    EXPECT_FALSE(p.*k.field) << k.index;
  }
}

// Hiding the figure at the game end ends its contacts without telling it; the game end forgets
// them, so a figure set down far away (the revive) touches nothing it died beside.
TEST(PlayerStations, TheGameEndForgetsTheStationAndTheGroundUnderTheFigure) {
  const struct {
    int index;
    ObjRef Player::*field;
    ObjRef Controller::*panel;  // shown while there, or none
  } cases[] = {{9, &Player::chestCol, &Controller::chestInventory},
               {10, &Player::craftingCol, &Controller::craftingInventory},
               {19, &Player::furnaceCol, &Controller::furnaceInventory},
               {27, &Player::ladderCol, nullptr},
               {59, &Player::bedCol, nullptr}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.index);
    Contacts f;
    Player& p = f.playerState();
    f.UnderFeet(k.index);
    f.Frames(3);
    ASSERT_TRUE(p.*k.field);
    if (k.panel) (f.c->*k.panel)->SetActive(true);

    f.c->GameEnd();
    EXPECT_FALSE(p.*k.field);
    EXPECT_FALSE(p.grounded);
    EXPECT_EQ(p.groundedCounter, 0);
    EXPECT_FALSE(f.sleepButton()->activeSelf());
    if (k.panel) {
      EXPECT_FALSE((f.c->*k.panel)->activeSelf());
    }
    EXPECT_EQ(f.ClipsOn("Main Camera"), std::vector<std::string>{"hurt2"});  // no chest sound

    // Set down on grass far away and shown again, it stands on that one block alone.
    f.SetPlayer({40, 0});
    f.UnderFeet(0, 40);
    f.player()->SetActive(true);
    f.state.globalFinish = false;
    f.Frames(3);
    EXPECT_FALSE(p.*k.field);
    EXPECT_EQ(p.groundedCounter, 1);
    EXPECT_FALSE(f.sleepButton()->activeSelf());
  }
}

TEST(PlayerStations, TheSleepButtonShowsBesideABedOnceAndHidesAwayFromIt) {
  Contacts f;
  Player& p = f.playerState();
  ASSERT_FALSE(f.sleepButton()->activeSelf());
  Object* bed = f.UnderFeet(59);
  f.Frames(3);
  EXPECT_TRUE(f.sleepButton()->activeSelf());
  EXPECT_EQ(p.bedCol, ObjRef(bed));
  // Shown when the bed is first touched, not at every step: hidden meanwhile, it stays hidden.
  f.sleepButton()->SetActive(false);
  f.Frames(10);
  EXPECT_FALSE(f.sleepButton()->activeSelf());

  f.sleepButton()->SetActive(true);
  f.LeaveEverything();
  EXPECT_FALSE(f.sleepButton()->activeSelf());
  EXPECT_FALSE(p.bedCol);
}

// A figure whose body has fallen asleep hears no "stays": what it touches it keeps, and what
// comes to it wakes it. A station set under the sleeping figure is heard at once; a station it
// was told to forget is heard again as soon as it wakes; a closed door placed on it opens.
TEST(PlayerStations, ASleepingFigureKeepsItsStationsAndHearsThemAgainWhenWoken) {
  {
    SCOPED_TRACE("placed under it");
    Contacts f;
    Player& p = f.playerState();
    f.Frames(60);
    ASSERT_FALSE(f.body().isAwake());
    Object* chest = f.UnderFeet(9);
    f.Frames(2);
    EXPECT_EQ(p.chestCol, ObjRef(chest));
    f.Frames(60);
    ASSERT_FALSE(f.body().isAwake());
    EXPECT_EQ(p.chestCol, ObjRef(chest));
  }
  {
    SCOPED_TRACE("forgotten, then woken");
    Contacts f;
    Player& p = f.playerState();
    Object* bed = f.UnderFeet(59);
    f.Frames(60);
    ASSERT_FALSE(f.body().isAwake());
    ASSERT_EQ(p.bedCol, ObjRef(bed));
    p.bedCol = {};
    f.sleepButton()->SetActive(false);
    f.Frames(10);
    EXPECT_FALSE(p.bedCol);  // asleep: nothing tells it
    f.body().WakeUp();
    f.Frames(1);
    EXPECT_EQ(p.bedCol, ObjRef(bed));
    EXPECT_TRUE(f.sleepButton()->activeSelf());
  }
  {
    SCOPED_TRACE("a closed door placed on it");
    Contacts f;
    f.Frames(60);
    ASSERT_FALSE(f.body().isAwake());
    auto* door = f.Place(38, 0, -0.8f)->GetComponent<Door>();
    ASSERT_TRUE(door);
    if (door->openned) door->CloseDoor();
    f.Frames(2);
    EXPECT_TRUE(door->openned);
  }
}

TEST(PlayerPiston, LandingOnAPistonThrowsTheFigureStraightUpAndRaisesTheHead) {
  Contacts f;
  f.body().SetGravityScale(1);
  Object* piston = f.Place(60, 0, -4);
  Object* head = piston->child(0);
  float top = 0;
  for (int i = 0; i < 120 && top < 20; ++i) {
    f.Frames(1);
    top = f.body().velocity().y;
  }
  EXPECT_FLOAT_EQ(top, 23);
  EXPECT_FLOAT_EQ(head->localPosition().y, 0.06f);
  f.Frames(30);  // 0.5 s: the head is back, the figure still in the air
  EXPECT_FLOAT_EQ(head->localPosition().y, 0);
  EXPECT_GT(f.player()->position().y, 0);
}

TEST(PlayerPiston, TheThrowDropsAnySidewaysMotion) {
  Contacts f;
  Object* piston = f.Place(60, 5, 0);
  f.body().SetVelocity({6, -9});
  f.playerState().OnTriggerEnter(*piston->GetComponent<Collider>());
  EXPECT_EQ(f.body().velocity(), (Vec2{0, 23}));
  EXPECT_FLOAT_EQ(piston->child(0)->localPosition().y, 0.06f);
}

TEST(PlayerPickUp, WalkingIntoALooseItemAddsItOnceThoughTwoCollidersTouchIt) {
  Contacts f;
  const int32_t before = f.inventory().CountSingleItem("grass");
  // Beside the feet: it meets the body and the feet collider in the same step.
  const ObjRef item = f.LooseItem(0, {0.5f, -1.35f});
  f.Frames(3);
  EXPECT_EQ(f.inventory().CountSingleItem("grass"), before + 1);
  EXPECT_FALSE(item);
  EXPECT_TRUE(f.LooseItems().empty());
  EXPECT_EQ(f.ClipsOn("MAN1"), std::vector<std::string>{"pickup"});
  EXPECT_EQ(f.Notes(kFull), 0u);
}

TEST(PlayerPickUp, ANewKindGoesToAFreeSlotAndTheEatButtonFollowsTheSelection) {
  Contacts f;
  f.state.globalInvSelect = 3;
  ASSERT_TRUE(f.inventory().IsFree(3));
  for (int32_t i = 0; i < 3; ++i) f.inventory().Set(static_cast<size_t>(i), "dirt", 1, 1);
  ASSERT_EQ(f.inventory().CountSingleItem("apple"), 0);
  f.LooseItem(58, {0.6f, 0});
  f.Frames(3);
  EXPECT_EQ(f.inventory().invName[3], "apple");
  EXPECT_TRUE(f.c->buttonsUI[1]->activeSelf());
}

TEST(PlayerPickUp, WithAFullInventoryTheItemStaysAndEachContactWarnsOnce) {
  Contacts f;
  for (size_t i = 0; i < Inventory::kSlots; ++i) f.inventory().Set(i, "dirt", 1, 1);
  // Beside the body only.
  Object* item = f.LooseItem(0, {0.6f, 0.5f});
  f.Frames(30);
  EXPECT_EQ(f.Notes(kFull), 1u);
  ASSERT_TRUE(ObjRef(item));
  EXPECT_FALSE(item->GetComponent<ItemInfo>()->collected);
  EXPECT_EQ(f.inventory().CountSingleItem("grass"), 0);
  EXPECT_TRUE(f.ClipsOn("MAN1").empty());

  // Taken away (the contact ends) and brought back: a new contact, a new warning.
  item->SetPosition({20, 20, 0});
  f.Frames(3);
  EXPECT_EQ(f.Notes(kFull), 1u);
  item->SetPosition({f.player()->position().x + 0.6f, f.player()->position().y + 0.5f, 0});
  item->GetComponent<Rigidbody>()->SetVelocity({0, 0});
  f.Frames(3);
  EXPECT_EQ(f.Notes(kFull), 2u);
  EXPECT_TRUE(ObjRef(item));
}

// The full-inventory warning comes once per contact also when the item meets body and feet.
TEST(PlayerPickUp, WithAFullInventoryAnItemAtTheFeetWarnsOncePerContact) {
  Contacts f;
  for (size_t i = 0; i < Inventory::kSlots; ++i) f.inventory().Set(i, "dirt", 1, 1);
  Object* item = f.LooseItem(0, {0.5f, -1.35f});
  f.Frames(30);
  EXPECT_EQ(f.Notes(kFull), 1u);
  ASSERT_TRUE(ObjRef(item));
  EXPECT_FALSE(item->GetComponent<ItemInfo>()->collected);
}

TEST(PlayerPickUp, ACollectedItemIsNotAddedAgain) {
  Contacts f;
  const int32_t before = f.inventory().CountSingleItem("grass");
  Object* item = f.LooseItem(0, {0.6f, 0.5f});
  item->GetComponent<ItemInfo>()->collected = true;
  f.Frames(3);
  EXPECT_EQ(f.inventory().CountSingleItem("grass"), before);
  EXPECT_TRUE(ObjRef(item));
}

// A stack stops at the largest count: a pick-up that would pass it starts a new stack in a free
// slot or, with none, is refused like a full inventory (the item stays, the player is told).
TEST(PlayerPickUp, AStackAtTheLargestCountNeverWraps) {
  const struct {
    const char* what;
    int32_t held;
    bool freeSlot;
    bool taken;
  } cases[] = {{"full stack, a free slot", INT32_MAX, true, true},
               {"full stack, no free slot", INT32_MAX, false, false},
               {"one short, no free slot", INT32_MAX - 1, false, true}};
  for (const auto& k : cases) {
    Contacts f;
    Inventory& inv = f.inventory();
    for (size_t i = 0; i < Inventory::kSlots; ++i) inv.Set(i, "dirt", 1, 1);
    inv.Set(4, "grass", k.held, 0);
    if (k.freeSlot) inv.Clear(20);
    const ObjRef item = f.LooseItem(0, {0.6f, 0.5f});
    f.Frames(3);
    EXPECT_EQ(!item, k.taken) << k.what;
    const bool joined = k.taken && !k.freeSlot;
    EXPECT_EQ(inv.invSize[4], joined ? k.held + 1 : k.held) << k.what;
    EXPECT_EQ(inv.invName[20], k.freeSlot ? "grass" : "dirt") << k.what;
    EXPECT_EQ(inv.invSize[20], 1) << k.what;
    EXPECT_EQ(f.Notes(kFull), k.taken ? 0u : 1u) << k.what;
    EXPECT_EQ(f.ClipsOn("MAN1").size(), k.taken ? 1u : 0u) << k.what;
    if (!k.taken) {
      ASSERT_TRUE(item) << k.what;
      EXPECT_FALSE(item->GetComponent<ItemInfo>()->collected) << k.what;
    }
  }
}

// A loose item standing for a stack (what a broken chest held) gives all of it when it fits; else
// what fits, and the rest stays lying with its count lowered; the player is told once. Making room
// and touching it again takes the rest.
TEST(PlayerPickUp, AnItemStandingForAStackGivesWhatFitsAndLeavesTheRest) {
  {
    Contacts f;
    const int32_t before = f.inventory().CountSingleItem("grass");
    Object* item = f.LooseItem(0, {0.6f, 0.5f});
    item->GetComponent<ItemInfo>()->itemCount = 10000;
    f.Frames(3);
    EXPECT_EQ(f.inventory().CountSingleItem("grass"), before + 10000);
    EXPECT_TRUE(f.LooseItems().empty());
    EXPECT_EQ(f.ClipsOn("MAN1"), std::vector<std::string>{"pickup"});
    EXPECT_EQ(f.Notes(kFull), 0u);
  }
  Contacts f;
  Inventory& inv = f.inventory();
  for (size_t i = 0; i < Inventory::kSlots; ++i) inv.Set(i, "dirt", 1, 1);
  inv.Set(4, "grass", INT32_MAX - 5, 0);
  Object* item = f.LooseItem(0, {0.6f, 0.5f});
  const ObjRef ref = item;  // reads as none once the item is gone
  auto* info = item->GetComponent<ItemInfo>();
  info->itemCount = 10000;
  f.Frames(30);
  EXPECT_EQ(inv.invSize[4], INT32_MAX);
  ASSERT_TRUE(ref);
  EXPECT_EQ(info->itemCount, 9995);
  EXPECT_FALSE(info->collected);
  EXPECT_EQ(f.Notes(kFull), 1u);
  EXPECT_EQ(f.ClipsOn("MAN1"), std::vector<std::string>{"pickup"});

  // Nothing more fits: touching it again takes nothing and warns again.
  item->SetPosition({20, 20, 0});
  f.Frames(3);
  item->SetPosition({f.player()->position().x + 0.6f, f.player()->position().y + 0.5f, 0});
  item->GetComponent<Rigidbody>()->SetVelocity({0, 0});
  f.Frames(3);
  EXPECT_EQ(info->itemCount, 9995);
  EXPECT_EQ(f.Notes(kFull), 2u);
  EXPECT_EQ(f.ClipsOn("MAN1").size(), 1u);

  // With a free slot the rest starts a stack there.
  inv.Clear(20);
  item->SetPosition({20, 20, 0});
  f.Frames(3);
  item->SetPosition({f.player()->position().x + 0.6f, f.player()->position().y + 0.5f, 0});
  item->GetComponent<Rigidbody>()->SetVelocity({0, 0});
  f.Frames(3);
  EXPECT_FALSE(ref);
  EXPECT_EQ(inv.invName[20], "grass");
  EXPECT_EQ(inv.invSize[20], 9995);
  EXPECT_EQ(inv.invSize[4], INT32_MAX);
  EXPECT_EQ(f.Notes(kFull), 2u);
  EXPECT_EQ(f.ClipsOn("MAN1").size(), 2u);
}

// Chickens are neither platforms nor shields: the figure passes through them. It falls through a
// chicken onto the ground, is not grounded by one, and walking into a chicken pressed against a
// wall it reaches the item lying under it. Before, it stood on the chicken (y 3.3), and the
// chicken held it off the item.
TEST(PlayerChickens, TheFigurePassesThroughAChickenToTheGroundAndTheItemUnderIt) {
  Contacts f;
  for (int i = -4; i <= 3; ++i) f.Place(0, 1.6f * static_cast<float>(i), 0);
  f.Place(6, 3.2f, 1.6f);  // a stone wall
  f.Place(6, 3.2f, 3.2f);
  Object* chicken = f.engine->Instantiate(*f.c->animalsFolder->child(kinds::kChickenTemplate),
                                          Vec3{1.9f, 1.45f, 0}, f.c->blocksCreated.get());
  chicken->SetActive(true);
  const ObjRef chickenRef(chicken);
  f.Frames(1);
  chicken->GetComponent<Chicken>()->StopAllRoutines();  // it stands where it was put
  Object* item = f.LooseItem(6, {1.9f, 1.1f});
  item->GetComponent<Rigidbody>()->SetGravityScale(1);
  const ObjRef itemRef(item);
  // Dropped onto the chicken.
  f.SetPlayer({1.9f, 4.5f});
  f.body().SetGravityScale(1);
  f.Frames(60);
  EXPECT_TRUE(!itemRef);  // fell onto it through the chicken
  EXPECT_NEAR(f.player()->position().y, 2.3f, 0.05f);
  // Walked into it from the left.
  Object* second = f.LooseItem(6, {2.1f, 1.1f});  // at the chicken's far side, by the wall
  second->GetComponent<Rigidbody>()->SetGravityScale(1);
  const ObjRef secondRef(second);
  f.SetPlayer({-3.2f, 2.3f});
  f.body().SetGravityScale(1);
  f.engine->input().SetKey(Key::Right, true);
  f.Frames(60);
  EXPECT_TRUE(!secondRef);
  ASSERT_TRUE(chickenRef);
  EXPECT_NEAR(chicken->position().x, 1.9f, 0.01f);
  EXPECT_NEAR(f.player()->position().y, 2.3f, 0.05f);
}

TEST(PlayerLava, WalkingIntoLavaHurtsAndThrowsTheFigureBack) {
  Contacts f;
  Object* lava = f.Place(39, 2, 0);  // to the right, clear of the feet's height
  float xAtHit = 0;
  for (int i = 0; i < 60 && f.playerState().health == 100; ++i) {
    f.body().SetVelocity({4, 0});
    xAtHit = f.player()->position().x;
    f.Frames(1);
  }
  const float loss = 100 - f.playerState().health;
  EXPECT_GE(loss, 18);
  EXPECT_LE(loss, 21);
  f.Frames(20);
  EXPECT_LT(f.player()->position().x, xAtHit - 1);  // left, away from the lava
  EXPECT_EQ(f.ClipsOn("MAN1").size(), 1u);
  EXPECT_TRUE(ObjRef(lava));
}

// One brush with lava is one contact, whichever of the figure's solid colliders (body, feet) meet
// it: one loss of 18 to 21 and one cry, until the figure has left the lava and comes back.
TEST(PlayerLava, OneBrushHurtsOnceWhicheverPartsOfTheFigureMeetIt) {
  const struct {
    const char* name;
    Vec2 lava;   // the lava cell's centre, the figure starting at (0, 0)
    bool falls;  // gravity on: the figure drops onto it; else it walks right into it
  } cases[] = {{"walking into lava at the height of body and feet", {1.6f, -0.8f}, false},
               {"dropping onto lava", {0, -2.5f}, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Contacts f;
    f.Place(39, k.lava.x, k.lava.y);
    if (k.falls) f.body().SetGravityScale(1);
    for (int i = 0; i < 90 && f.playerState().health == 100; ++i) {
      if (!k.falls) f.body().SetVelocity({4, 0});
      f.Frames(1);
    }
    ASSERT_LT(f.playerState().health, 100);
    f.Frames(6);  // the rest of the brush: the figure is being thrown off
    const float loss = 100 - f.playerState().health;
    EXPECT_GE(loss, 18);
    EXPECT_LE(loss, 21);
    EXPECT_EQ(f.ClipsOn("MAN1").size(), 1u);
  }
}

// Each touch begins after the last has ended and its throw is over.
TEST(PlayerLava, EachTouchTakesAWholeNumberFrom18To21) {
  Contacts f;
  Object* lava = f.Place(39, 3, 0);
  Player& p = f.playerState();
  const Collision touch{lava->GetComponent<Collider>(), f.player()->GetComponent<Collider>()};
  std::set<float> losses;
  for (int i = 0; i < 200; ++i) {
    p.health = 100;
    p.OnCollisionEnter(touch);
    losses.insert(100 - p.health);
    p.OnCollisionExit(touch);
    f.SetPlayer({0, 0});
    f.Frames(31);
  }
  EXPECT_EQ(losses, (std::set<float>{18, 19, 20, 21}));
}

// A touch is one burn however the figure moves: a second lava cell met while the first still
// touches, or the same cell met again while the figure is still being thrown, burns nothing; a
// touch after the throw is over burns again.
TEST(PlayerLava, ATouchIsOneBurnUntilTheFigureIsClearOfLavaAndItsThrowIsOver) {
  Contacts f;
  Object* a = f.Place(39, 3, 0);
  Object* b = f.Place(39, 3, 1.6f);
  Player& p = f.playerState();
  Collider* own = f.player()->GetComponent<Collider>();
  const Collision touchA{a->GetComponent<Collider>(), own},
      touchB{b->GetComponent<Collider>(), own};
  p.OnCollisionEnter(touchA);
  const float afterFirst = p.health;
  EXPECT_LT(afterFirst, 100);
  p.OnCollisionEnter(touchB);  // the second cell while the first touches
  p.OnCollisionExit(touchA);
  p.OnCollisionExit(touchB);
  p.OnCollisionEnter(touchA);  // clear of lava, but the throw goes on
  p.OnCollisionExit(touchA);
  EXPECT_EQ(p.health, afterFirst);
  EXPECT_EQ(f.ClipsOn("MAN1").size(), 1u);
  f.SetPlayer({0, 0});
  f.Frames(31);  // the throw is over
  p.OnCollisionEnter(touchA);
  EXPECT_LT(p.health, afterFirst);
  EXPECT_EQ(f.ClipsOn("MAN1").size(), 2u);
}

}  // namespace
