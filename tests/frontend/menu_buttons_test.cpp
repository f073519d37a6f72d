// The title menu's buttons pressed as a player presses them: the settings toggles, PLAY and LOAD,
// and the skin arrows.
#include <gtest/gtest.h>

#include <string>

#include "core/controller.h"
#include "core/layout.h"
#include "frontend/level_buttons_support.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_image.h"

namespace {

// The menu once its loading cover has gone.
struct MenuButtons : SceneTaps {
  MenuButtons() {
    Load("Menu");
    Frames(70);
  }
};

// Each toggle, pressed, switches its setting, stores it and shows its new value; pressed again it
// switches back.
TEST(MenuButtons, EachTogglePressedShowsAndStoresItsNewValue) {
  const struct {
    const char* toggle;
    bool GameState::*setting;
    const char* key;
    size_t child;
  } cases[] = {
      {"SoundToggle", &GameState::globalSound, "globalSound", layout::settings_panel::kSoundToggle},
      {"AutoSaveToggle", &GameState::globalAutoSave, "globalAutoSave",
       layout::settings_panel::kAutoSaveToggle},
      {"HintsToggle", &GameState::globalHints, "globalHints", layout::settings_panel::kHintsToggle},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.toggle);
    MenuButtons f;
    f.Tap("SettingsButton");
    ASSERT_TRUE(f.Shown(f.c->settingsUI));
    const UiImage* icon = f.c->settingsUI->child(k.child)->GetComponent<UiImage>();
    ASSERT_EQ(f.c->settingsUI->child(k.child)->name, k.toggle);
    ASSERT_TRUE(f.state.*k.setting);  // on in a fresh store
    for (const bool now : {false, true}) {
      f.Tap(k.toggle);
      EXPECT_EQ(f.state.*k.setting, now);
      EXPECT_EQ(f.store->GetInt(k.key, -1), now ? 1 : 0);
      EXPECT_EQ(icon->sprite, f.c->onOff[now ? 0 : 1]) << (now ? "on" : "off");
    }
  }
}

// With a saved game in the store and "globalLoaded" left at 1 by an earlier LOAD, PLAY starts a
// newly generated world and LOAD the saved one.
TEST(MenuButtons, PlayStartsANewWorldEvenAfterALoadAndLoadTheSavedOne) {
  const struct {
    const char* button;
    bool loaded;
  } cases[] = {{"PlayButton", false}, {"LoadButton", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.button);
    MenuButtons f;
    std::string inventory = "apple|2|58";
    for (int slot = 1; slot < 29; ++slot) inventory += "/|0|0";
    f.store->SetString("saveData", "0|0|0");
    f.store->SetString("saveInventory", inventory);
    f.store->SetString("savePlayer", "0|2.4");
    f.store->SetInt("globalLoaded", 1);
    f.Tap(k.button);
    f.Frames(2);
    ASSERT_EQ(f.engine->sceneName(), "Level");
    const Controller* level = Controller::Of(*f.engine);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(f.state.globalLoaded, k.loaded);
    EXPECT_EQ(f.store->GetInt("globalLoaded", -1), k.loaded ? 1 : 0);
    if (k.loaded) {
      EXPECT_EQ(level->blocksCreated->childCount(), 1u);
    } else {
      EXPECT_GT(level->blocksCreated->childCount(), 100u);  // the generated world
    }
  }
}

// The arrows step through the four colours and wrap at both ends; the colour is stored and tints
// the preview.
TEST(MenuButtons, TheSkinArrowsStepThroughTheColoursAndWrapAtBothEnds) {
  const struct {
    int32_t from;
    const char* arrow;
    int32_t to;
  } cases[] = {
      {0, "LeftArrow", 3},  {3, "LeftArrow", 2},  {1, "LeftArrow", 0},
      {3, "RightArrow", 0}, {0, "RightArrow", 1}, {2, "RightArrow", 3},
  };
  MenuButtons f;
  f.Tap("SkinButton");
  ASSERT_TRUE(f.Shown(f.c->skinUI));
  Object* preview = f.c->skinUI->child(layout::skin_panel::kPreview);
  ASSERT_GT(preview->childCount(), layout::skin_panel::kFirstTintedPart);
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.from) + " " + k.arrow);
    f.state.globalColor = k.from;
    f.Tap(k.arrow);
    EXPECT_EQ(f.state.globalColor, k.to);
    EXPECT_EQ(f.store->GetInt("globalColor", -1), k.to);
    const Color tint = f.c->stickColors[static_cast<size_t>(k.to)];
    for (size_t i = layout::skin_panel::kFirstTintedPart; i < preview->childCount(); ++i)
      EXPECT_EQ(preview->child(i)->GetComponent<UiImage>()->color, tint) << i;
  }
}

}  // namespace
