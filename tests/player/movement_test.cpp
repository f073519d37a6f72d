// Walking, jumping, climbing and facing from the joystick, the keys and the on-screen buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/objects/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/animator.h"
#include "platform/ui/rect_transform.h"
#include "player/ladder_button.h"
#include "support/real_level_fixture.h"

namespace {

struct Moving : RealLevelFixture {
  Moving() { LoadEmptyLevel({0, 0}); }
  Input& in() { return engine->input(); }
  Rigidbody& body() { return *player()->GetComponent<Rigidbody>(); }
  void Key(Key k, bool down) {
    in().SetKey(k, down);
    Frames(1);
  }
  void Stick(float h, float v) {
    in().SetGamepadStick({h, v});
    Frames(1);
  }
  // The animation triggers fired so far, in order.
  std::vector<std::string> Triggers() {
    std::vector<std::string> out;
    for (const auto& t : player()->GetComponent<Animator>()->triggerHistory())
      out.push_back(t.name);
    return out;
  }
  size_t Count(const std::string& trigger) {
    size_t n = 0;
    for (const auto& t : Triggers()) n += t == trigger;
    return n;
  }
};

TEST(PlayerMovement, OnlyAMostlySidewaysPushOfTheStickWalks) {
  const struct {
    float h, v;
    bool walks;
    float facing;
  } cases[] = {{0.5f, 0.2f, true, 1},   {-0.5f, 0.3f, true, -1}, {0.5f, 0.5f, false, 1},
               {0.45f, 0.8f, false, 1}, {0.39f, 0, false, 1},    {-1, -0.9f, true, -1}};
  for (const auto& k : cases) {
    Moving f;
    f.Stick(k.h, k.v);
    f.Frames(1);
    EXPECT_EQ(f.playerState().move, k.walks) << k.h << "," << k.v;
    EXPECT_FLOAT_EQ(f.body().velocity().x, k.walks ? 8.5f * k.facing : 0) << k.h << "," << k.v;
    EXPECT_EQ(f.player()->localScale().x > 0, k.facing > 0) << k.h << "," << k.v;
    // The health bar is mirrored back, so it reads left to right whichever way the figure faces.
    EXPECT_FLOAT_EQ(f.player()->child(3)->localScale().x, k.facing);
  }
}

TEST(PlayerMovement, AHeldArrowKeyWalksUntilReleasedAndLettingGoOfTheStickStops) {
  Moving f;
  f.Key(Key::Right, true);
  f.Frames(30);  // the joystick rests all along: walking goes on
  EXPECT_TRUE(f.playerState().right);
  EXPECT_FLOAT_EQ(f.body().velocity().x, 8.5f);
  EXPECT_GT(f.player()->position().x, 3);
  f.Key(Key::Left, true);  // the other arrow turns the figure round
  EXPECT_TRUE(f.playerState().left);
  f.Key(Key::Right, false);  // releasing right while walking left changes nothing
  EXPECT_TRUE(f.playerState().left);
  f.Key(Key::Left, false);
  EXPECT_FALSE(f.playerState().move);
  // The figure glides to a stop.
  const float gliding = f.body().velocity().x;
  EXPECT_LT(gliding, 0);
  EXPECT_GT(gliding, -8.5f);
  f.Frames(90);
  EXPECT_NEAR(f.body().velocity().x, 0, 0.01f);

  f.Stick(-1, 0);
  EXPECT_TRUE(f.playerState().left);
  f.Stick(0, 0);  // back to rest: stops
  EXPECT_FALSE(f.playerState().move);
}

TEST(PlayerMovement, WithTheInventoryOpenTheStickStartsNothingButStillStopsAndKeysWork) {
  Moving f;
  f.Stick(1, 0);
  f.c->longInventory->SetActive(true);
  f.Stick(0, 0);
  EXPECT_FALSE(f.playerState().move);
  f.Stick(-1, 0);
  EXPECT_FALSE(f.playerState().move);
  f.Stick(0, 0);
  f.Key(Key::Left, true);
  EXPECT_TRUE(f.playerState().left);
}

TEST(PlayerMovement, StopGoStopsOnlyTheWayItNames) {
  const struct {
    bool walkLeft;
    const char* side;
    bool stops;
  } cases[] = {{true, "right", false}, {true, "left", true},   {true, "both", true},
               {false, "left", false}, {false, "right", true}, {false, "both", true}};
  for (const auto& k : cases) {
    Moving f;
    Player& p = f.playerState();
    k.walkLeft ? p.GoLeft() : p.GoRight();
    p.StopGo(k.side);
    EXPECT_EQ(p.move, !k.stops) << k.walkLeft << k.side;
  }
}

TEST(PlayerMovement, AsleepTheFigureNeitherWalksStopsNorJumps) {
  Moving f;
  f.Place(0, 0, -2.3f);  // ground under the feet
  Player& p = f.playerState();
  p.GoRight();
  p.sleep = true;
  p.GoLeft();
  p.StopGo("both");
  EXPECT_TRUE(p.right);
  EXPECT_TRUE(p.move);
  p.Jump();
  EXPECT_FLOAT_EQ(f.body().velocity().y, 0);
}

TEST(PlayerMovement, JumpsOnlyOffASolidBlockUnderTheFeet) {
  const struct {
    int index;  // what lies under the feet; -1 nothing
    bool jumps;
  } cases[] = {{6, true}, {40, false}, {-1, false}, {0, true}};  // water is a trigger
  for (const auto& k : cases) {
    Moving f;
    if (k.index >= 0) f.Place(k.index, 0, -2.3f);
    f.Key(Key::Up, true);
    EXPECT_EQ(f.body().velocity().y > 18, k.jumps) << k.index;
  }
}

TEST(PlayerMovement, AGamepadWalksWithItsStickAndJumpsWithItsSouthButton) {
  Moving f;
  f.Place(6, 0, -2.3f);
  f.Stick(0.9f, 0.1f);
  EXPECT_TRUE(f.playerState().right);
  f.in().SetGamepadSouthDown(true);
  f.Frames(1);
  f.in().SetGamepadSouthDown(false);
  EXPECT_GT(f.body().velocity().y, 18);
}

// Pressed into a wall, the figure is not held up by it: a jump rises as high as in the open (a
// hole two blocks deep can be left), and a figure walking into a wall in the air slides down it.
TEST(PlayerMovement, AWallTheFigureIsPressedIntoHoldsItNeitherDownNorUp) {
  const struct {
    const char* name;
    float wall;  // the wall's side, 0 for none
    Key held;
  } cases[] = {{"in the open", 0, Key::Right},
               {"a wall on the right", 1, Key::Right},
               {"a wall on the left", -1, Key::Left}};
  float openRise = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Moving f;
    f.body().SetGravityScale(1);
    for (float x = -16; x <= 16; x += 1.6f) f.Place(6, x, -3.2f);
    // A wall beside the figure, taller than any jump.
    if (k.wall != 0) {
      for (float y = -1.6f; y < 12; y += 1.6f) f.Place(6, k.wall * 1.6f, y);
    }
    f.Frames(60);  // lands on the floor
    f.Key(k.held, true);
    f.Frames(20);  // walks, or presses into the wall
    const float startY = f.player()->position().y;
    f.Key(Key::Up, true);
    f.Key(Key::Up, false);
    float top = startY;
    for (int i = 0; i < 60; ++i) {
      f.Frames(1);
      top = std::max(top, f.player()->position().y);
    }
    const float rise = top - startY;
    EXPECT_GT(rise, 4.5f);  // 18.3^2 / (2 * 29.43) = 5.7, less a step's rounding
    if (k.wall == 0) {
      openRise = rise;
    } else {
      EXPECT_NEAR(rise, openRise, 0.1f);
      EXPECT_NEAR(f.player()->position().x, k.wall * (0.8f - 0.35f), 0.05f);  // at the wall
    }
  }

  // In the air, walking into a wall: it falls as it would in the open.
  for (const float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    Moving f;
    for (float y = -8; y < 8; y += 1.6f) f.Place(6, side * 1.6f, y);
    f.Key(side > 0 ? Key::Right : Key::Left, true);
    f.Frames(10);  // at the wall
    f.body().SetGravityScale(1);
    const float startY = f.player()->position().y;
    f.Frames(30);  // half a second: a free fall drops 29.43 / 2 * 0.5^2 = 3.7
    EXPECT_LT(f.player()->position().y, startY - 3);
    EXPECT_NEAR(f.player()->position().x, side * (0.8f - 0.35f), 0.05f);
  }
}

TEST(PlayerMovement, TheFigureStaysInsideTheWorld) {
  Moving f;
  f.SetPlayer({170, -200});
  f.Frames(1);
  EXPECT_FLOAT_EQ(f.player()->position().x, 150);
  EXPECT_FLOAT_EQ(f.player()->position().y, -150);
}

TEST(PlayerMovement, EachChangeOfStateFiresItsAnimationOnce) {
  Moving f;
  f.player()->GetComponent<Rigidbody>()->SetGravityScale(1);
  for (float x = -3.2f; x <= 3.2f; x += 1.6f) f.Place(6, x, -3.2f);
  f.Frames(60);  // lands and stands
  const size_t stays = f.Count("stay");
  const size_t falls = f.Count("jump2");  // the first drop onto the ground
  f.Key(Key::Right, true);
  f.Frames(10);
  EXPECT_EQ(f.Count("run"), 1u);
  f.Key(Key::Right, false);
  f.Frames(10);
  EXPECT_EQ(f.Count("stay"), stays + 1);
  f.Key(Key::Up, true);
  f.Key(Key::Up, false);
  f.Frames(90);  // up, down and landed again
  EXPECT_EQ(f.Count("jump1"), 1u);
  EXPECT_EQ(f.Count("jump2"), falls + 1);
}

TEST(PlayerMovement, TheLadderButtonClimbsOnlyAtALadder) {
  Moving f;
  auto* ladder = f.engine->FindByName("LadderButton")->GetComponent<LadderButton>();
  ladder->canGo = true;
  f.Frames(1);
  EXPECT_FLOAT_EQ(f.body().velocity().y, 0);
  Object* rungs = f.Place(27, 0, 0);
  f.playerState().ladderCol = rungs;
  f.Frames(1);
  EXPECT_FLOAT_EQ(f.body().velocity().y, 6);
}

// What each of the figure's keys does, from standing on the ground with a stack selected: the
// arrows and WASD walk and jump alike, Q drops one item, and D (the drop key before) walks.
TEST(PlayerMovement, EachKeyWalksJumpsOrDropsAsTheControlsTableSays) {
  const struct {
    Key key;
    int walk;  // -1 left, 1 right, 0 none
    bool jumps, drops;
  } cases[] = {
      {Key::Left, -1, false, false}, {Key::A, -1, false, false}, {Key::Right, 1, false, false},
      {Key::D, 1, false, false},     {Key::Up, 0, true, false},  {Key::W, 0, true, false},
      {Key::Space, 0, true, false},  {Key::Q, 0, false, true},   {Key::Down, 0, false, false},
      {Key::E, 0, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(KeyName(k.key));
    Moving f;
    f.Place(0, 0, -2.3f);  // ground under the feet
    f.Frames(2);
    f.state.globalInvSelect = 0;
    f.inventory().Set(0, "grass", 2, 0);
    f.Key(k.key, true);
    EXPECT_EQ(f.playerState().move, k.walk != 0);
    EXPECT_FLOAT_EQ(f.body().velocity().x, 8.5f * static_cast<float>(k.walk));
    EXPECT_FLOAT_EQ(f.body().velocity().y, k.jumps ? Player::kJumpSpeed : 0);
    EXPECT_EQ(f.inventory().invSize[0], k.drops ? 1 : 2);
    EXPECT_EQ(f.LooseItems().size(), k.drops ? 1u : 0u);
  }
}

// Two keys for one side: the figure stops when the last of them goes up.
TEST(PlayerMovement, LettingGoOfOneOfTwoKeysForASideWalksOn) {
  const struct {
    Key first, second;
    bool left;
  } cases[] = {{Key::Left, Key::A, true}, {Key::A, Key::Left, true}, {Key::D, Key::Right, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(KeyName(k.first)) + "+" + std::string(KeyName(k.second)));
    Moving f;
    f.Key(k.first, true);
    f.Key(k.second, true);
    f.Key(k.first, false);
    EXPECT_TRUE(f.playerState().move);
    EXPECT_EQ(f.playerState().left, k.left);
    f.Key(k.second, false);
    EXPECT_FALSE(f.playerState().move);
  }
}

}  // namespace
