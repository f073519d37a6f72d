// The game state belongs to one engine's run: two engines in one process share none of it.
#include <gtest/gtest.h>

#include <string>

#include "ads/admob.h"
#include "frontend/level_buttons_support.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_text.h"

namespace {

TEST(GameState, TwoEnginesInOneProcessShareNothing) {
  LevelButtons a, b;
  auto dayText = [](LevelButtons& f) {
    return f.engine->ui().FindByName("DayText")->GetComponent<UiText>()->text;
  };

  // Midnight passes in one run only.
  a.state.time = 23.99f;
  a.Frames(30);
  EXPECT_EQ(a.state.dayCount, 2);
  EXPECT_EQ(dayText(a), "DAY 2");
  EXPECT_EQ(b.state.dayCount, 1);
  EXPECT_EQ(dayText(b), "DAY 1");
  EXPECT_GT(b.state.time, 12.0f);
  EXPECT_LT(b.state.time, 13.0f);

  // The game ends in one run: its save button does nothing, the other run's still saves.
  a.Place(0, 0, -1.6f);
  b.Place(0, 0, -1.6f);
  a.c->GameEnd();
  a.Frames(18);
  EXPECT_TRUE(a.state.globalFinish);
  EXPECT_FALSE(b.state.globalFinish);
  a.Tap("SaveButton");
  b.Tap("SaveButton");
  EXPECT_EQ(a.store->GetString("saveData"), "");
  EXPECT_EQ(b.store->GetString("saveData"), "0|0|-1.6");

  // Each run keeps its own ads controller, across a scene load too.
  for (LevelButtons* f : {&a, &b}) {
    f->Load("Menu");
    f->Frames(2);
    EXPECT_EQ(f->engine->FindObjectsWithTag("ADMOB").size(), 1u);
    const Admob* ads = Admob::Find(*f->engine);
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(&ads->engine(), f->engine.get());
    EXPECT_EQ(f->state.ads.get(), &ads->object());
  }
}

}  // namespace
