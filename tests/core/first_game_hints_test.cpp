// First-game hints: shown one step at a time in a new game, each until done, remembered in the
// store across games and saves, never in a loaded game or with the setting off.
#include "core/first_game_hints.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/kinds.h"
#include "core/layout.h"
#include "frontend/menu_button.h"
#include "frontend/more_button.h"
#include "platform/objects/input.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_text.h"
#include "support/real_level_fixture.h"

namespace {

// Starts a "Level" with the hint steps done so far (storedDone, a bit per step; -1 for none kept),
// hints on or off, and a new or a loaded game, and plays three frames.
void StartLevel(RealLevelFixture& f, int storedDone, bool on, bool loaded) {
  if (storedDone >= 0) f.store->SetInt(FirstGameHints::kDoneKey, storedDone);
  f.store->SetInt("globalHints", on ? 1 : 0);
  if (loaded) {
    f.store->SetInt("globalLoaded", 1);
    f.store->SetString("saveData", "0|0|0");
    f.store->SetString("savePlayer", "0|2");
  }
  f.Load("Level");
  f.Frames(3);
}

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
  void Hold(size_t slot, const std::string& name, int32_t size, int32_t index) {
    inventory().invName[slot] = name;
    inventory().invSize[slot] = size;
    inventory().invIndex[slot] = index;
    inventory().RefreshItem(static_cast<int32_t>(slot), index);
  }
};

TEST(FirstGameHints, EachStepShowsUntilDoneThenTheNextAndAllAreRemembered) {
  Hints f;
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::OpenPage));
  // Opening the page goes through the real button; the next frame then shows the following step.
  f.engine->FindByName("MoreItemButton")->GetComponent<MoreButton>()->ButtonMore();
  f.Frames(1);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::DragToBar));
  // No drag is simulated: filling a slot of the bar is enough, and the hints notice it on the next
  // frame. The steps marked through Done below take effect at once, without a frame.
  f.inventory().invName[2] = "grass";
  f.inventory().invSize[2] = 3;
  f.Frames(1);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::Break));
  // Done out of order: the craft step is skipped when its turn comes.
  FirstGameHints::Done(*f.engine, HintStep::Craft);
  FirstGameHints::Done(*f.engine, HintStep::Break);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::Place));
  FirstGameHints::Done(*f.engine, HintStep::Place);
  // Craft was marked before its turn, so Place is followed directly by Sleep.
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::Sleep));
  FirstGameHints::Done(*f.engine, HintStep::Sleep);
  EXPECT_EQ(f.Shown(), "");
  // Each of the six steps has one bit: 1 + 2 + 4 + 8 + 16 + 32 = 63.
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
    StartLevel(f, k.storedDone, k.on, k.loaded);
    Object* bar = f.c->firstGameHints ? &f.c->firstGameHints->object() : nullptr;
    ASSERT_NE(bar, nullptr);
    const bool shown = bar->activeSelf();
    EXPECT_EQ(shown, k.first != HintStep::Count);
    if (shown) {
      EXPECT_EQ(bar->child(0)->GetComponent<UiText>()->text, FirstGameHints::Text(k.first, false));
    }
  }
}

// Each hint ends in the frame the player does its step, with the player's own input (clicks on the
// buttons, a drag between slots, clicks in the world), and does not come back when the player
// undoes what ended it. The steps before it are done, so each case starts with its hint showing.
struct PlayerHints : Hints {
  using Hints::Hints;
  Input& in() { return engine->input(); }
  Vec2 CentreOf(const std::string& ui) {
    return engine->ui().ScreenCenterOf(*engine->FindByName(ui));
  }
  void MouseAt(Vec2 screen, bool down) {
    in().SetMousePosition(screen);
    in().SetMouseButton(down);
    Frames(1);
  }
  void Click(Vec2 screen) {
    MouseAt(screen, true);
    MouseAt(screen, false);
  }
  void ClickUi(const std::string& ui) { Click(CentreOf(ui)); }
  void ClickWorld(Vec2 world) { Click(engine->WorldToScreen(world)); }
  // Presses on one slot button, moves to another and lets go there.
  void Drag(const std::string& from, const std::string& to) {
    MouseAt(CentreOf(from), true);
    in().SetMousePosition(CentreOf(to));
    Frames(1);
    MouseAt(CentreOf(to), false);
  }
  // A block of `kind` under the figure's feet, inside its station sensor.
  Object* Underfoot(Kind kind) {
    Object* block = Place(Code(kind), 0, 0);
    const Rect b = block->GetComponent<Collider>()->Bounds();
    block->SetPosition({0, -1.6f - (b.y + b.h), 0});
    Frames(3);
    return block;
  }
  bool PageHintShown() const {
    const Object* line = c->longInventory->child(layout::long_page::kHint);
    return line->activeSelf() && c->longInventory->activeSelf();
  }
};

TEST(FirstGameHints, EachHintEndsWhenThePlayerDoesItsStepAndDoesNotComeBack) {
  using F = PlayerHints;
  const struct {
    HintStep step;
    std::function<void(F&)> setUp, act, undo;
    const char* next;  // "" none left
  } cases[] = {
      {HintStep::OpenPage, [](F&) {}, [](F& f) { f.ClickUi("MoreItemButton"); },
       [](F& f) { f.ClickUi("MoreItemButton"); }, "DragToBar"},
      {HintStep::DragToBar,
       [](F& f) {
         f.Hold(8, "grass", 30, 0);
         f.ClickUi("MoreItemButton");
         EXPECT_TRUE(f.PageHintShown());  // the page says it too, while the step is to do
       },
       [](F& f) { f.Drag("InvSlot8", "InvSlot0"); },
       [](F& f) { f.Drag("InvSlot0", "InvSlot9"); },  // the bar is empty again
       "Break"},
      {HintStep::Break, [](F& f) { f.Place(Code(Kind::Dirt), 1.6f, 0); },
       [](F& f) {
         f.ClickWorld({1.6f, 0});
       },
       [](F&) {}, "Place"},
      {HintStep::Place,
       [](F& f) {
         f.Hold(0, "grass", 2, 0);
         f.ClickUi("InvSlot0");  // selects it
       },
       [](F& f) {
         f.ClickWorld({1.6f, 1.6f});
       },
       [](F& f) {
         f.ClickWorld({1.6f, 1.6f});
       },
       "Craft"},
      // Ends as the crafting panel opens, not at the first thing made: the panel stays open.
      {HintStep::Craft, [](F& f) { f.Underfoot(Kind::CraftingTable); },
       [](F& f) {
         f.ClickUi("MoreItemButton");
         EXPECT_TRUE(f.c->craftingInventory->activeSelf());
       },
       [](F& f) { f.ClickUi("MoreItemButton"); }, "Sleep"},
      {HintStep::Sleep,
       [](F& f) {
         f.Underfoot(Kind::Bed);
         f.state.time = 22;
       },
       [](F& f) { f.ClickUi("SleepButton"); }, [](F&) {}, ""},
  };
  const std::map<std::string, HintStep> byName = {{"DragToBar", HintStep::DragToBar},
                                                  {"Break", HintStep::Break},
                                                  {"Place", HintStep::Place},
                                                  {"Craft", HintStep::Craft},
                                                  {"Sleep", HintStep::Sleep}};
  for (const auto& k : cases) {
    const int before = (1 << static_cast<int>(k.step)) - 1;
    SCOPED_TRACE(F::Step(k.step));
    F f(before);
    k.setUp(f);
    ASSERT_EQ(f.Shown(), F::Step(k.step));
    k.act(f);
    const std::string next = *k.next ? F::Step(byName.at(k.next)) : "";
    EXPECT_EQ(f.Shown(), next);
    EXPECT_EQ(f.store->GetInt(FirstGameHints::kDoneKey, 0),
              before | (1 << static_cast<int>(k.step)));
    k.undo(f);
    f.Frames(30);
    EXPECT_EQ(f.Shown(), next);
    EXPECT_FALSE(f.PageHintShown());
  }
}

// Only the crafting panel ends the crafting hint: smelting at a furnace is not it.
TEST(FirstGameHints, TheFurnaceDoesNotEndTheCraftingHint) {
  PlayerHints f(15);
  f.Hold(9, "iron", 1, 24);
  f.Hold(10, "coal", 1, 12);
  f.Underfoot(Kind::Furnace);
  f.ClickUi("MoreItemButton");
  ASSERT_TRUE(f.c->furnaceInventory->activeSelf());
  f.ClickUi("FurnaceRecipe0");
  EXPECT_EQ(f.inventory().CountSingleItem("ironBar"), 1);
  EXPECT_EQ(f.Shown(), Hints::Step(HintStep::Craft));
}

// The page's line about the bar is a hint: it is not there once the drag is done (in this game or
// an earlier one), with hints off, or in a loaded game.
TEST(FirstGameHints, ThePagesBarHintShowsOnlyWhileTheDragIsToDo) {
  const struct {
    const char* what;
    int storedDone;
    bool on, loaded, shown;
  } cases[] = {
      {"a new game", -1, true, false, true},
      {"the drag done in an earlier game", 2, true, false, false},
      {"hints off", -1, false, false, false},
      {"a loaded game", -1, true, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    RealLevelFixture f;
    StartLevel(f, k.storedDone, k.on, k.loaded);
    f.engine->FindByName("MoreItemButton")->GetComponent<MoreButton>()->ButtonMore();
    f.Frames(1);
    EXPECT_EQ(f.c->longInventory->child(layout::long_page::kHint)->activeSelf(), k.shown);
  }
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
