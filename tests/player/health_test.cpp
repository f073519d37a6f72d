// Health: damage and the game end, the knock-back, the health bar, the hunger drain and eating.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/layout.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/ui_text.h"
#include "player/eat_button.h"
#include "player/sleep_button.h"
#include "support/real_level_fixture.h"

namespace {

// Checks health, hunger, the health bar, knock-back and eating by acting on the player directly or
// through the eat and sleep buttons, then reading back health, scales, slots and recorded sounds.
// A new fixture is built for each case, so a finished game or a hidden figure in one case can't
// affect the next. Sound checks read the engine's history, which the constructor clears after
// loading so that only the test's own sounds count. Button presses and damage are checked at once,
// while hunger, knock-back and the gain label need frames to run first.
struct Health : RealLevelFixture {
  Health() {
    LoadEmptyLevel({0, 0});
    engine->audio().ClearHistory();
  }
  Rigidbody& body() { return *player()->GetComponent<Rigidbody>(); }
  // One frame holding exactly one physics step.
  void OneStep() { engine->Frame(Engine::kFixedStep); }
  // Matches on the object's name, so sounds from two objects sharing a name would be mixed.
  // Repeats are kept, which lets a test count plays as well as compare clips.
  std::vector<std::string> ClipsOn(const std::string& objectName) const {
    std::vector<std::string> out;
    for (const SoundPlay& s : engine->audio().history())
      if (s.object == objectName) out.push_back(s.clip);
    return out;
  }
  Object* Marker(Vec3 at) {
    Object* o = engine->CreateObject("marker");
    o->SetPosition(at);
    return o;
  }
  EatButton& eatButton() const { return *c->buttonsUI[1]->GetComponent<EatButton>(); }
};

TEST(PlayerHealth, LosingHealthEndsTheGameAtZeroOrBelow) {
  // Covers exactly zero, below zero and still alive. Health isn't clamped at the bottom: 10 - 20
  // must leave -10.
  const struct {
    float start, minus, left;
    bool ends;
  } cases[] = {
      {1, 1, 0, true}, {10, 20, -10, true}, {50, 20, 30, false}, {0.5f, 0.25f, 0.25f, false}};
  for (const auto& k : cases) {
    Health f;
    Player& p = f.playerState();
    p.health = k.start;
    p.MinusHealth(k.minus);
    EXPECT_FLOAT_EQ(p.health, k.left) << k.start << "-" << k.minus;
    EXPECT_EQ(f.state.globalFinish, k.ends) << k.start << "-" << k.minus;
    EXPECT_EQ(f.player()->activeSelf(), !k.ends) << k.start << "-" << k.minus;
  }
}

TEST(PlayerHealth, TheBarShowsTheHealthAndReadsLeftToRightWhicheverWayTheFigureFaces) {
  for (bool facingLeft : {false, true}) {
    Health f;
    Player& p = f.playerState();
    facingLeft ? p.GoLeft() : p.GoRight();
    p.MinusHealth(35);
    Object* holder = f.player()->child(3);
    // The bar hangs under the figure, whose x scale turns negative when it faces left. A local
    // scale of -1 cancels that: -1 * -1 = 1.
    EXPECT_FLOAT_EQ(holder->localScale().x, facingLeft ? -1 : 1);
    // The fill is health over 100: 100 - 35 = 65 gives 0.65.
    EXPECT_FLOAT_EQ(holder->child(1)->localScale().x, 0.65f);
    // The holder's world scale comes out unmirrored.
    EXPECT_GT(holder->lossyScale().x, 0) << facingLeft;
  }
}

// Sleeping turns the figure away from the way the bed faces: the bar is mirrored back with it, and
// still reads left to right after waking.
TEST(PlayerHealth, TheBarReadsLeftToRightWhileAsleepAndAfterWaking) {
  const struct {
    float bedFacing;
    bool facingLeftBefore;
  } cases[] = {{1, false}, {1, true}, {-1, false}, {-1, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "bed " << k.bedFacing << ", left " << k.facingLeftBefore);
    Health f;
    Player& p = f.playerState();
    k.facingLeftBefore ? p.GoLeft() : p.GoRight();
    // Ends the walk while keeping the facing, so the figure is still over the bed when it goes to
    // sleep.
    p.StopGo("both");
    Object* bed = f.Place(59, 0, 0);
    bed->SetLocalScale({k.bedFacing, 1, 1});
    // Read while the bed is still at the origin and after its scale is set, so b.y + b.h is the
    // height of its top edge above its own position. Subtracting that from -1.6 puts the top edge
    // at -1.6, whatever the collider's size.
    const Rect b = bed->GetComponent<Collider>()->Bounds();
    bed->SetPosition({0, -1.6f - (b.y + b.h), 0});  // under the feet, inside the sensor
    // The bed is found through physics contact, so frames must run before bedCol is set.
    f.Frames(3);
    ASSERT_EQ(p.bedCol, ObjRef(bed));
    p.MinusHealth(40);
    f.state.time = 22;
    f.c->buttonsUI[layout::Index(layout::ContextButton::Sleep)]
        ->GetComponent<SleepButton>()
        ->ButtonSleep();
    ASSERT_TRUE(p.sleep);
    Object* holder = f.player()->child(layout::figure::kHealthBar);
    EXPECT_GT(holder->lossyScale().x, 0);
    // Compared with the figure's current sign, not a fixed one, because sleeping may have turned
    // the figure from the way it faced before.
    EXPECT_FLOAT_EQ(holder->localScale().x, f.player()->localScale().x > 0 ? 1 : -1);
    EXPECT_FLOAT_EQ(holder->child(layout::figure::kHealthBarFill)->localScale().x, 0.6f);
    f.Frames(240);  // 3.5 s: awake again
    ASSERT_FALSE(p.sleep);
    EXPECT_GT(holder->lossyScale().x, 0);
  }
}

TEST(PlayerHealth, KnockBackThrowsAwayFromTheSourceWithAWeakerUpwardPart) {
  // Force (-dx, -0.75 dy) * jump for the unit direction d towards the source; one step of 0.02 s
  // moves the body by force / mass * 0.02 * 0.02.
  const struct {
    Vec3 source;  // relative to the figure
    Vec2 force;
  } cases[] = {
      {{3, 0, 0}, {-100, 0}},   // source to the right: pushed left only
      {{-2, 0, 0}, {100, 0}},   // to the left: pushed right
      {{0, -5, 0}, {0, 75}},    // below: thrown up at three quarters
      {{3, 4, 0}, {-60, -60}},  // up and right: d = (0.6, 0.8)
      {{0, 3, 4}, {0, -45}},    // depth counts in the distance: d = (0, 0.6, 0.8)
  };
  for (const auto& k : cases) {
    Health f;
    const Vec3 start = f.player()->position();
    Object* source = f.Marker(start + k.source);
    f.playerState().MinusHealthWithJump(10, 100, *source);
    // The force only moves the body once a step runs. A second step would add more travel from the
    // speed already gained, and the expected distances would no longer hold.
    f.OneStep();
    const Vec3 moved = f.player()->position() - start;
    // Dividing by the body's real mass keeps the expected distance right if the mass changes. The
    // expected y has no gravity term, so the figure must not be falling in this level.
    const float perForce = 0.0004f / f.player()->GetComponent<Rigidbody>()->mass();
    EXPECT_NEAR(moved.x, k.force.x * perForce, 1e-5f) << k.source.x << "," << k.source.y;
    EXPECT_NEAR(moved.y, k.force.y * perForce, 1e-5f) << k.source.x << "," << k.source.y;
    EXPECT_FLOAT_EQ(f.playerState().health, 90);
  }
}

TEST(PlayerHealth, KnockBackFromTheFiguresOwnSpotPushesNothingButStillHurtsAndCries) {
  Health f;
  const Vec3 start = f.player()->position();
  // A distance of zero gives no direction to push in. The large force would make any stray push
  // show, and a NaN position would fail the comparisons too.
  f.playerState().MinusHealthWithJump(7, 9500, *f.Marker(start));
  f.OneStep();
  EXPECT_FLOAT_EQ(f.player()->position().x, start.x);
  EXPECT_FLOAT_EQ(f.player()->position().y, start.y);
  EXPECT_FLOAT_EQ(f.playerState().health, 93);
  EXPECT_EQ(f.ClipsOn("MAN1").size(), 1u);
}

TEST(PlayerHealth, TheHurtCryIsEitherOfTwoOnTheFiguresThirdSourceAndSilentWithSoundOff) {
  Health f;
  Object* source = f.Marker({4, 0, 0});
  // The cry varies from hit to hit, so many hits are needed to see both clips. If both are equally
  // likely, 40 hits miss one about twice in 2^40 runs.
  for (int i = 0; i < 40; ++i) {
    f.playerState().health = 100;
    f.playerState().MinusHealthWithJump(1, 0, *source);
  }
  const std::vector<std::string> cries = f.ClipsOn("MAN1");
  EXPECT_EQ(cries.size(), 40u);
  EXPECT_EQ(std::set<std::string>(cries.begin(), cries.end()),
            (std::set<std::string>{"hurt1", "hurt2"}));
  EXPECT_EQ(f.player()->GetComponents<AudioSource>()[2]->clip->name(), cries.back());

  f.state.globalSound = false;
  f.engine->audio().ClearHistory();
  f.playerState().health = 100;
  f.playerState().MinusHealthWithJump(1, 0, *source);
  EXPECT_TRUE(f.engine->audio().history().empty());
  EXPECT_FLOAT_EQ(f.playerState().health, 99);
}

TEST(PlayerHealth, HungerTakesOnePointEvery15SecondsOfGameTimeAndWaitsWhilePaused) {
  Health f;
  Player& p = f.playerState();
  const float start = p.health;
  int frames = 0;
  // Stops on the very frame the first point goes, so the waits below are measured from a known
  // tick. The 16 s cap keeps the loop from running forever if hunger never strikes.
  while (p.health == start && frames < 16 * 60) {
    f.Frames(1);
    ++frames;
  }
  ASSERT_FLOAT_EQ(p.health, start - 1);
  f.Frames(14 * 60 + 50);  // 14.8 s later: nothing yet
  EXPECT_FLOAT_EQ(p.health, start - 1);
  f.Frames(20);  // 15.1 s
  EXPECT_FLOAT_EQ(p.health, start - 2);
  EXPECT_FLOAT_EQ(f.player()->child(3)->child(1)->localScale().x, (start - 2) / 100);

  f.engine->SetTimeScale(0);
  f.Frames(20 * 60);
  EXPECT_FLOAT_EQ(p.health, start - 2);
  f.engine->SetTimeScale(1);
  // The 20 frames above ran about 10 past the second tick, and that part of the interval survives
  // the pause. With these 910 it makes about 920 frames, or 15.3 s: enough for one more point but
  // not two.
  f.Frames(15 * 60 + 10);
  EXPECT_FLOAT_EQ(p.health, start - 3);
}

TEST(PlayerHealth, HungerEndsTheGameWhenItTakesTheLastPoint) {
  Health f;
  f.playerState().health = 1;
  f.Frames(16 * 60);
  EXPECT_TRUE(f.state.globalFinish);
  EXPECT_FALSE(f.player()->activeSelf());
}

TEST(Eating, EachFoodRestoresItsValueAndUsesOneItem) {
  // Grass gives nothing, yet it is still used up and still makes the sound.
  const struct {
    const char* name;
    int32_t index;
    float gain;
  } cases[] = {{"wheat", 37, 7},       {"apple", 58, 10},         {"egg", 54, 10},
               {"melon", 56, 7},       {"cookie", 48, 7},         {"cake", 49, 20},
               {"carrot", 50, 10},     {"chickenCooked", 52, 18}, {"bread", 5, 15},
               {"pumpkinPie", 55, 12}, {"chickenRaw", 51, 12},    {"grass", 0, 0}};
  for (const auto& k : cases) {
    Health f;
    f.state.globalInvSelect = 2;
    f.inventory().Set(2, k.name, 3, k.index);
    f.playerState().health = 50;
    f.eatButton().ButtonEat();
    EXPECT_FLOAT_EQ(f.playerState().health, 50 + k.gain) << k.name;
    EXPECT_FLOAT_EQ(f.player()->child(3)->child(1)->localScale().x, (50 + k.gain) / 100) << k.name;
    EXPECT_EQ(f.inventory().invSize[2], 2) << k.name;
    // The sound is played on the object that holds c, not on the figure.
    EXPECT_EQ(f.ClipsOn(f.c->object().name), std::vector<std::string>{"eat"}) << k.name;
  }
}

TEST(Eating, HealthStopsAt100AndTheItemIsUsedAnyway) {
  // Cake gives 20, so 95 would reach 115 and is held at 100. At full health the bite gains nothing
  // but still costs an item.
  for (float start : {95.0f, 100.0f}) {
    Health f;
    f.state.globalInvSelect = 0;
    f.inventory().Set(0, "cake", 2, 49);
    f.playerState().health = start;
    f.eatButton().ButtonEat();
    EXPECT_FLOAT_EQ(f.playerState().health, 100) << start;
    EXPECT_EQ(f.inventory().invSize[0], 1) << start;
    EXPECT_FLOAT_EQ(f.player()->child(3)->child(1)->localScale().x, 1) << start;
  }
}

// A bite shows what it gave beside the health bar for a moment; the last bite of a stack, which
// hides the eat button, still takes the label away.
TEST(Eating, TheHealthGainedShowsBesideTheBarForAMoment) {
  // The label shows what was really gained after the cap, not the food's value: 95 + 20 stops at
  // 100, hence +5. The stack of 1 covers the bite that also hides the button.
  const struct {
    float start;
    int32_t stack;
    const char* shown;
  } cases[] = {{50, 3, "+20"}, {95, 3, "+5"}, {100, 3, "+0"}, {40, 1, "+20"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shown);
    Health f;
    f.state.globalInvSelect = 0;
    f.inventory().Set(0, "cake", k.stack, 49);
    f.inventory().SetSelectedForButtonUI();
    f.playerState().health = k.start;
    Object* label =
        f.player()->child(layout::figure::kHealthBar)->child(layout::figure::kHealthGain);
    ASSERT_FALSE(label->activeSelf());
    f.eatButton().ButtonEat();
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(label->GetComponent<UiText>()->text, k.shown);
    // At 60 frames a second the label is still there after 1 s and gone by 80 frames, about 1.33
    // s.
    f.Frames(60);
    EXPECT_TRUE(label->activeSelf());
    f.Frames(20);
    EXPECT_FALSE(label->activeSelf());
  }
}

TEST(Eating, TheLastItemOfTheStackEmptiesTheSlotAndHidesTheEatButton) {
  Health f;
  f.state.globalInvSelect = 1;
  f.inventory().Set(1, "apple", 1, 58);
  f.inventory().SetSelectedForButtonUI();
  // Without this check the last expectation would also pass if the button had never been shown.
  ASSERT_TRUE(f.c->buttonsUI[1]->activeSelf());
  f.playerState().health = 40;
  f.eatButton().ButtonEat();
  EXPECT_FLOAT_EQ(f.playerState().health, 50);
  EXPECT_TRUE(f.inventory().IsFree(1));
  EXPECT_FALSE(f.c->buttonsUI[1]->activeSelf());
}

TEST(Eating, AnEmptySlotGivesNothingAndChangesNoSlotButStillSounds) {
  Health f;
  f.state.globalInvSelect = 4;
  ASSERT_TRUE(f.inventory().IsFree(4));
  // Copies the slot part by value, so the later comparison is with the state before the bite, not
  // with the live inventory.
  const SlotArrays before = static_cast<const SlotArrays&>(f.inventory());  // the slots alone
  f.playerState().health = 60;
  f.eatButton().ButtonEat();
  EXPECT_FLOAT_EQ(f.playerState().health, 60);
  EXPECT_EQ(f.inventory().invName, before.invName);
  EXPECT_EQ(f.inventory().invSize, before.invSize);
  EXPECT_EQ(f.inventory().invIndex, before.invIndex);
  EXPECT_EQ(f.ClipsOn(f.c->object().name), std::vector<std::string>{"eat"});
}

TEST(Eating, WithSoundOffEatingIsSilent) {
  Health f;
  f.state.globalSound = false;
  f.state.globalInvSelect = 0;
  f.inventory().Set(0, "bread", 1, 5);
  f.playerState().health = 10;
  f.eatButton().ButtonEat();
  // Bread still gives its 15 points, 10 + 15 = 25, so turning sound off silences the bite without
  // cancelling it.
  EXPECT_FLOAT_EQ(f.playerState().health, 25);
  EXPECT_TRUE(f.engine->audio().history().empty());
}

}  // namespace
