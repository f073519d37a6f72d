// The keys for the on-screen buttons, and the figure's Space and Up-at-a-ladder keys.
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

  f.in().SetGamepadStartDown(true);
  f.Frames(1);
  EXPECT_TRUE(f.Shown(f.c->pauseUI));
  EXPECT_EQ(f.engine->timeScale(), 0);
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
  const struct {
    Key key;
    float rise;
  } cases[] = {{Key::Space, Player::kJumpSpeed}, {Key::Up, Player::kJumpSpeed}, {Key::E, 0}};
  for (const auto& k : cases) {
    LevelButtons f;
    f.Place(0, 0, -2.3f);  // grass under the feet
    f.Frames(2);
    f.in().SetKey(k.key, true);
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.player()->GetComponent<Rigidbody>()->velocity().y, k.rise) << KeyName(k.key);
  }
}

TEST(DesktopKeys, UpHeldAtALadderClimbsLikeTheLadderButton) {
  const struct {
    const char* what;
    bool atLadder, held;
    float rise;
  } cases[] = {{"held at a ladder", true, true, LadderButton::kClimbSpeed},
               {"held away from ladders", false, true, 0},
               {"let go at a ladder", true, false, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    LevelButtons f;
    if (k.atLadder) f.playerState().ladderCol = f.Place(27, 3.2f, 0);
    auto* body = f.player()->GetComponent<Rigidbody>();
    f.in().SetKey(Key::Up, true);
    f.Frames(1);
    if (!k.held) {
      f.in().SetKey(Key::Up, false);
      f.Frames(1);
      body->SetVelocity({0, 0});  // the fixture's figure has no gravity to end the climb
    }
    f.Frames(5);
    EXPECT_FLOAT_EQ(body->velocity().y, k.rise);
  }
}

}  // namespace
