// The keys for the on-screen buttons and the wheel along the short bar, and the figure's Space
// and Up-or-W-at-a-ladder keys.
#include <gtest/gtest.h>

#include <string>

#include "frontend/level_buttons_support.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/rect_transform.h"
#include "player/ladder_button.h"

namespace {

TEST(DesktopKeys, TheDigitKeysSelectTheShortBarSlotsAndMoveTheFrame) {
  const struct {
    Key key;
    int32_t slot;
  } cases[] = {{Key::Num1, 0}, {Key::Num4, 3}, {Key::Num6, 5}};
  for (const auto& k : cases) {
    LevelButtons f;
    f.state.globalInvSelect = 2;
    f.PressKey(k.key);
    EXPECT_EQ(f.state.globalInvSelect, k.slot);
    const auto* frame = f.c->shortInvFrame->GetComponent<RectTransform>();
    const auto* slot = f.c->invButtons[static_cast<size_t>(k.slot)]->GetComponent<RectTransform>();
    EXPECT_EQ(frame->offset, slot->offset) << k.slot;
  }
}

TEST(DesktopKeys, EOpensAndClosesTheLongPageAndEscapeOrStartPausesAndResumes) {
  LevelButtons f;
  f.PressKey(Key::E);
  EXPECT_TRUE(f.Shown(f.c->longInventory));
  f.PressKey(Key::E);
  EXPECT_FALSE(f.Shown(f.c->longInventory));

  f.PressKey(Key::Escape);
  EXPECT_TRUE(f.Shown(f.c->pauseUI));
  EXPECT_EQ(f.engine->timeScale(), 0);
  f.PressKey(Key::Escape);
  EXPECT_FALSE(f.Shown(f.c->pauseUI));
  EXPECT_EQ(f.engine->timeScale(), 1);

  // Escape has just resumed the game, so the panel and the time scale of 0 seen next must come
  // from the Start button.
  f.in().SetGamepadStartDown(true);
  f.Frames(1);
  EXPECT_TRUE(f.Shown(f.c->pauseUI));
  EXPECT_EQ(f.engine->timeScale(), 0);
}

// The wheel steps along the short bar as the genre has it: towards the player to the next slot,
// away to the one before, wrapping round at both ends; several notches in a frame count each.
TEST(DesktopKeys, TheWheelStepsAlongTheShortBarAndWrapsRound) {
  const struct {
    int32_t from;
    int notchesDown;
    int32_t to;
  } cases[] = {{0, 1, 1},  {4, 1, 5}, {5, 1, 0},  {3, -1, 2},
               {0, -1, 5}, {4, 3, 1}, {1, -8, 5}, {2, 6, 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.from) + " turned " + std::to_string(k.notchesDown));
    LevelButtons f;
    f.PressKey(static_cast<Key>(static_cast<int>(Key::Num1) + k.from));
    ASSERT_EQ(f.state.globalInvSelect, k.from);
    f.in().AddWheel(k.notchesDown);
    f.Frames(1);
    EXPECT_EQ(f.state.globalInvSelect, k.to);
    const auto* frame = f.c->shortInvFrame->GetComponent<RectTransform>();
    const auto* slot = f.c->invButtons[static_cast<size_t>(k.to)]->GetComponent<RectTransform>();
    EXPECT_EQ(frame->offset, slot->offset);
    f.Frames(1);  // the turn was this frame's alone
    EXPECT_EQ(f.state.globalInvSelect, k.to);
  }
}

// In the menu, Escape closes the settings panel and the skin panel as their exit buttons do, and
// with neither shown it does nothing.
TEST(DesktopKeys, EscapeClosesTheMenusSettingsAndSkinPanels) {
  LevelButtons f;
  f.Load("Menu");
  f.Frames(70);  // the loading cover has gone
  for (const char* button : {"SettingsButton", "SkinButton"}) {
    SCOPED_TRACE(button);
    const ObjRef& panel = std::string(button) == "SettingsButton" ? f.c->settingsUI : f.c->skinUI;
    f.Tap(button);
    ASSERT_TRUE(f.Shown(panel));
    f.PressKey(Key::Escape);
    EXPECT_FALSE(f.Shown(panel));
  }
  f.PressKey(Key::Escape);
  EXPECT_EQ(f.engine->sceneName(), "Menu");
  EXPECT_FALSE(f.Shown(f.c->settingsUI));
  EXPECT_FALSE(f.Shown(f.c->skinUI));
}

// A key does only what a tap on its button could do now: nothing while the pause panel, the
// game-end screen or the loading cover lies over the button.
TEST(DesktopKeys, AKeyWhoseButtonIsCoveredDoesNothing) {
  const struct {
    const char* what;
    void (*cover)(LevelButtons&);
  } cases[] = {
      {"paused", [](LevelButtons& f) { f.PressKey(Key::Escape); }},
      {"game over",
       [](LevelButtons& f) {
         f.c->GameEnd();
         f.Frames(45);
       }},
      {"loading", [](LevelButtons& f) { f.c->loadingUI->SetActive(true); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    LevelButtons f;
    k.cover(f);
    const bool paused = f.Shown(f.c->pauseUI);
    f.state.globalInvSelect = 0;
    f.PressKey(Key::E);
    f.PressKey(Key::Num3);
    f.in().AddWheel(2);
    f.Frames(1);
    EXPECT_FALSE(f.Shown(f.c->longInventory));
    EXPECT_EQ(f.state.globalInvSelect, 0);
    if (!paused) {
      f.PressKey(Key::Escape);
      EXPECT_FALSE(f.Shown(f.c->pauseUI));
      EXPECT_EQ(f.engine->timeScale(), 1);
    }
  }
}

TEST(DesktopKeys, SpaceJumpsLikeUpFromTheGround) {
  // The E row is the control: on the same ground a key that does not jump leaves the speed at 0.
  const struct {
    Key key;
    float rise;
  } cases[] = {{Key::Space, Player::kJumpSpeed}, {Key::Up, Player::kJumpSpeed}, {Key::E, 0}};
  for (const auto& k : cases) {
    LevelButtons f;
    f.Place(0, 0, -2.3f);  // grass under the feet
    // Lets the figure come to rest on the grass, since the jump is made from the ground.
    f.Frames(2);
    f.in().SetKey(k.key, true);
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.player()->GetComponent<Rigidbody>()->velocity().y, k.rise) << KeyName(k.key);
  }
}

TEST(DesktopKeys, UpOrWHeldAtALadderClimbsLikeTheLadderButton) {
  const struct {
    const char* what;
    Key key;
    bool atLadder, held;
    float rise;
  } cases[] = {{"up held at a ladder", Key::Up, true, true, LadderButton::kClimbSpeed},
               {"W held at a ladder", Key::W, true, true, LadderButton::kClimbSpeed},
               {"up held away from ladders", Key::Up, false, true, 0},
               {"W let go at a ladder", Key::W, true, false, 0},
               {"Q held at a ladder", Key::Q, true, true, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    LevelButtons f;
    if (k.atLadder) f.playerState().ladderCol = f.Place(27, 3.2f, 0);
    auto* body = f.player()->GetComponent<Rigidbody>();
    f.in().SetKey(k.key, true);
    f.Frames(1);
    if (!k.held) {
      f.in().SetKey(k.key, false);
      f.Frames(1);
      body->SetVelocity({0, 0});  // the fixture's figure has no gravity to end the climb
    }
    f.Frames(5);
    EXPECT_FLOAT_EQ(body->velocity().y, k.rise);
  }
}

}  // namespace
