// The pause button and its panel, the save button and the game-end next button, pressed as a
// player presses them.
#include <gtest/gtest.h>

#include <string>

#include "frontend/level_buttons_support.h"
#include "platform/store/settings_store.h"

namespace {

constexpr Vec2 kOutsideThePanel{30, 360};  // on "BG", left of the pause panel

TEST(PauseButton, PausingStopsTheClockAndHealthUntilAReleaseOnTheBackground) {
  LevelButtons f;
  f.Tap("PauseButton");
  // The release on the pause button itself (it carries the component too) does not resume.
  ASSERT_TRUE(f.Shown(f.c->pauseUI));
  EXPECT_EQ(f.engine->timeScale(), 0);
  const float clock = f.state.time, health = f.playerState().health;
  const double gameTime = f.engine->time();
  f.Frames(20 * 60);  // past the 15 s health drain
  EXPECT_EQ(f.state.time, clock);
  EXPECT_EQ(f.playerState().health, health);
  EXPECT_EQ(f.engine->time(), gameTime);

  // A tap on the panel, or a press on its background released there, is what resumes.
  f.Tap("PauseTitle");
  EXPECT_TRUE(f.Shown(f.c->pauseUI));
  f.Tap(kOutsideThePanel);
  EXPECT_FALSE(f.Shown(f.c->pauseUI));
  EXPECT_EQ(f.engine->timeScale(), 1);
  f.Frames(15 * 60);
  EXPECT_GT(f.state.time, clock);
  EXPECT_EQ(f.playerState().health, health - 1);
}

TEST(PauseButton, BackGoesToTheMenuWithTimeRunningAndSavesNothing) {
  LevelButtons f;
  f.store->SetString("saveData", "0|0|0");
  f.Tap("PauseButton");
  f.Tap("BackButton");
  EXPECT_EQ(f.engine->sceneName(), "Menu");
  EXPECT_EQ(f.engine->timeScale(), 1);
  EXPECT_EQ(f.store->GetString("saveData"), "0|0|0");
}

TEST(SaveButton, SavesAndSaysSoWhilePlayingButNothingOnceTheGameHasEnded) {
  const struct {
    const char* what;
    bool ended;
  } cases[] = {{"playing", false}, {"0.3 s after the game end", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    LevelButtons f;
    f.Place(0, 0, -1.6f);
    if (k.ended) {
      f.c->GameEnd();
      f.Frames(18);
    }
    f.Tap("SaveButton");
    EXPECT_EQ(f.store->GetString("saveData"), k.ended ? "" : "0|0|-1.6");
    ASSERT_EQ(f.Notes("GAME SAVED"), k.ended ? 0u : 1u);
    if (!k.ended) {
      EXPECT_EQ(f.c->notifications().back().fontSize, 46);
    }
  }
}

TEST(NextButton, LeavesTheGameEndScreenForTheMenu) {
  LevelButtons f;
  f.c->GameEnd();
  f.Frames(45);
  ASSERT_TRUE(f.Shown(f.c->gameEndUI));
  f.Frames(30);  // the screen's buttons take presses half a second after it came
  f.Tap("NextButton");
  EXPECT_EQ(f.engine->sceneName(), "Menu");
}

}  // namespace
