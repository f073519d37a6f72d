// First-game hints: shown one step at a time in a new game, each until done, remembered in the
// store across games and saves, never in a loaded game or with the setting off.
#include "core/first_game_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layout.h"
#include "editing/touch_control.h"
#include "frontend/menu_button.h"
#include "frontend/more_button.h"
#include "inventory/craft_inventory_info.h"
#include "platform/ui/ui_text.h"
#include "support/real_level_fixture.h"

namespace {

struct Hints : RealLevelFixture {
  explicit Hints(int storedDone = -1, bool hintsOn = true) {
    if (storedDone >= 0) store->SetInt(FirstGameHints::kDoneKey, storedDone);
    store->SetInt("globalHints", hintsOn ? 1 : 0);
    LoadEmptyLevel({0, 0});
  }
  Object* bar() const { return c->firstGameHints ? &c->firstGameHints->object() : nullptr; }
  // The line shown, or "" when the bar is hidden.
  std::string Shown() const {
    Object* b = bar();
    if (!b || !b->activeSelf()) return "";
    return b->child(0)->GetComponent<UiText>()->text;
  }
  static std::string Step(HintStep s) { return FirstGameHints::Text(s, false); }
};

TEST(FirstGameHints, EachStepShowsUntilDoneThenTheNextAndAllAreRemembered) {
  Hints f;
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::OpenPage));
  f.engine->FindByName("MoreItemButton")->GetComponent<MoreButton>()->ButtonMore();
  f.Frames(1);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::DragToBar));
  f.inventory().invName[2] = "grass";
  f.inventory().invSize[2] = 3;
  f.Frames(1);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::Break));
  // Done out of order: the craft step is skipped when its turn comes.
  FirstGameHints::Done(*f.engine, HintStep::Craft);
  FirstGameHints::Done(*f.engine, HintStep::Break);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::Place));
  FirstGameHints::Done(*f.engine, HintStep::Place);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::Sleep));
  FirstGameHints::Done(*f.engine, HintStep::Sleep);
  EXPECT_EQ(f.Shown(), "");
  EXPECT_EQ(f.store->GetInt(FirstGameHints::kDoneKey, 0), 63);
  // A save rewrites the store whole: what is done stays done.
  f.c->SaveGame();
  EXPECT_EQ(f.store->GetInt(FirstGameHints::kDoneKey, 0), 63);
  EXPECT_EQ(f.store->GetInt("globalHints", 0), 1);
}

TEST(FirstGameHints, NoHintsInALoadedGameWithTheSettingOffOrWhenAllAreDone) {
  const struct {
    const char* what;
    int storedDone;
    bool on, loaded;
    HintStep first;  // Count: none shown
  } cases[] = {
      {"a new game", -1, true, false, HintStep::OpenPage},
      {"the first steps done in an earlier game", 3, true, false, HintStep::Break},
      {"all done", 63, true, false, HintStep::Count},
      {"hints off", -1, false, false, HintStep::Count},
      {"a loaded game", -1, true, true, HintStep::Count},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    RealLevelFixture f;
    if (k.storedDone >= 0) f.store->SetInt(FirstGameHints::kDoneKey, k.storedDone);
    f.store->SetInt("globalHints", k.on ? 1 : 0);
    if (k.loaded) {
      f.store->SetInt("globalLoaded", 1);
      f.store->SetString("saveData", "0|0|0");
      f.store->SetString("savePlayer", "0|2");
    }
    f.Load("Level");
    f.Frames(3);
    Object* bar = f.c->firstGameHints ? &f.c->firstGameHints->object() : nullptr;
    ASSERT_NE(bar, nullptr);
    const bool shown = bar->activeSelf();
    EXPECT_EQ(shown, k.first != HintStep::Count);
    if (shown) {
      EXPECT_EQ(bar->child(0)->GetComponent<UiText>()->text, FirstGameHints::Text(k.first, false));
    }
  }
}

// The steps are marked where the player does them: breaking, placing and crafting for real.
TEST(FirstGameHints, BreakingPlacingAndCraftingMarkTheirSteps) {
  Hints f(3);  // the page steps done
  ASSERT_EQ(f.Shown(), Hints::Step(HintStep::Break));
  Object* dirt = f.Place(1, 1.6f, 0);
  f.engine->FindByName("TouchControl")->GetComponent<TouchControl>()->DestroyBlock({1.6f, 0}, dirt);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::Place));

  f.inventory().invName[0] = "grass";
  f.inventory().invSize[0] = 2;
  f.inventory().invIndex[0] = 0;
  f.state.globalInvSelect = 0;
  f.engine->FindByName("TouchControl")->GetComponent<TouchControl>()->CreateBlock({1.6f, 1.6f});
  EXPECT_EQ(f.inventory().invSize[0], 1);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::Craft));

  f.inventory().invName[1] = "wood";
  f.inventory().invSize[1] = 1;
  f.inventory().invIndex[1] = 2;
  f.playerState().craftingCol = &f.c->object();
  f.engine->FindByName("MoreItemButton")->GetComponent<MoreButton>()->ButtonMore();
  f.engine->FindByName("CraftRecipe0")->GetComponent<CraftInventoryInfo>()->CraftButton();
  EXPECT_EQ(f.inventory().CountSingleItem("wood2"), 4);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::Sleep));
}

TEST(FirstGameHints, TheMenuSettingIsKeptInTheStore) {
  RealLevelFixture f;
  f.Load("Menu");
  Object* toggle = f.c->settingsUI->child(layout::settings_panel::kHintsToggle);
  ASSERT_NE(toggle, nullptr);
  toggle->GetComponent<MenuButton>()->HintsSettings();
  EXPECT_FALSE(f.state.globalHints);
  EXPECT_EQ(f.store->GetInt("globalHints", 1), 0);
  toggle->GetComponent<MenuButton>()->HintsSettings();
  EXPECT_EQ(f.store->GetInt("globalHints", 0), 1);
}

}  // namespace
