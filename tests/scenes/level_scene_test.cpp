// The scenes as built from the real content: what the game code addresses by child position,
// name and tag must be where it looks for it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/controller.h"
#include "core/layout.h"
#include "core/sounds.h"
#include "core/text_width.h"
#include "frontend/more_button.h"
#include "inventory/chest.h"
#include "inventory/chest_inventory_button.h"
#include "inventory/inventory.h"
#include "inventory/inventory_button.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_synth.h"
#include "platform/drawing/renderer.h"
#include "platform/objects/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/settings_store.h"
#include "platform/ui/animator.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "player/player.h"
#include "scenes/content.h"
#include "scenes/scenes.h"
#include "support/real_content.h"
#include "support/real_level_fixture.h"
#include "world/item_info.h"

namespace {

using SceneFixture = RealLevelFixture;

// Checks the template folders that the controller holds after the Level scene is built. A
// template's child position serves as its kind index, so the order in the scene must equal the
// order in the content.
TEST(LevelScene, TemplatesLieHiddenAtTheirIndexesWithTheirRecords) {
  SceneFixture f;
  f.Load("Level");
  const Content& content = RealContent();
  Object* blocks = f.c->blocksOri.get();
  Object* items = f.c->itemsOri.get();
  // The folders are asserted together before use, because the loop below follows these references
  // without further checks.
  ASSERT_TRUE(blocks && items && f.c->animalsFolder && f.c->blocksCreated);
  ASSERT_GE(blocks->childCount(), 61u);
  ASSERT_GE(items->childCount(), 61u);
  for (size_t i = 0; i < 61; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(blocks->child(i)->name, content.blocks[i].name);
    // Templates stay inactive and only serve as originals to copy. An active one would appear in
    // the world as an object of its own.
    EXPECT_FALSE(blocks->child(i)->activeSelf());
    EXPECT_FALSE(items->child(i)->activeSelf());
    const auto* info = items->child(i)->GetComponent<ItemInfo>();
    ASSERT_NE(info, nullptr);
    // Child position and record must agree, since an item lying in the world is identified by the
    // number in its record and not by where it hangs in the tree.
    EXPECT_EQ(info->itemIndex, static_cast<int32_t>(i));
    EXPECT_FALSE(info->collected);
    // The item's sprite is its slot icon.
    ASSERT_NE(items->child(i)->GetComponent<SpriteRenderer>(), nullptr);
    EXPECT_TRUE(items->child(i)->GetComponent<SpriteRenderer>()->sprite());
  }
  EXPECT_EQ(items->child(54)->name, "eggItem");
  EXPECT_EQ(f.c->animalsFolder->child(0)->name, "chicken");
  EXPECT_FALSE(f.c->animalsFolder->child(0)->activeSelf());
  // Crop and door looks: entry 0 growing / open, entry 1 ripe / closed.
  EXPECT_EQ(f.c->wheatSprite[0], blocks->child(37)->GetComponent<SpriteRenderer>()->sprite());
  // The template's own picture is the look a new copy starts with. Wheat starts at entry 0,
  // growing, but a door starts at entry 1, closed, so the two arrays are not read the same way
  // round.
  EXPECT_EQ(f.c->doorSprite[1], blocks->child(38)->GetComponent<SpriteRenderer>()->sprite());
  // The size is settled first so that the ten positions below can be indexed.
  ASSERT_GE(f.c->sounds.size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_NE(f.c->sounds[i], nullptr) << i;
}

// Each block kind, placed alone, covers its own cell centre and reaches no neighbour's.
TEST(LevelScene, BlockCollidersCoverTheirCellAndNoNeighbour) {
  // Works on the objects as built in the scene, by querying the physics world at cell centres, and
  // so covers the path from the content's numbers to the colliders themselves.
  SceneFixture f;
  f.Load("Level");
  Object* blocks = f.c->blocksOri.get();
  const float x = 64, y = 64;  // far from the generated world
  for (size_t i = 0; i < 61; ++i) {
    Object* t = blocks->child(i);
    // Placeholders have no collider and cannot be placed, so there is nothing to measure.
    if (!t->GetComponent<Collider>()) continue;
    SCOPED_TRACE(t->name);
    // The copy comes from a hidden template, so it is switched on and given one frame before the
    // physics world is asked about it.
    Object* copy = f.engine->Instantiate(*t, Vec3{x, y, 0}, f.c->blocksCreated.get());
    copy->SetActive(true);
    f.Frames(1);
    Physics& physics = f.engine->physics();
    // Only the copy counts as a hit. Other objects that might lie at the same point are ignored.
    auto hits = [&](Vec2 p) {
      for (Collider* c : physics.PointQuery(p))
        if (c->gameObject() == copy) return true;
      return false;
    };
    EXPECT_TRUE(hits({x, y}));
    // Left, right and lower neighbours: with the copy at (64, 64) these are (62.4, 64), (65.6, 64)
    // and (64, 62.4). The upper one is handled separately because of the door.
    for (Vec2 n : {Vec2{x - 1.6f, y}, Vec2{x + 1.6f, y}, Vec2{x, y - 1.6f}}) EXPECT_FALSE(hits(n));
    // Only the door, two cells tall, reaches the cell above.
    EXPECT_EQ(hits({x, y + 1.6f}), t->name == "door");
    // Removed at once, since the next kind is placed on the same spot and must be alone there.
    f.engine->DestroyImmediate(copy);
  }
}

// Game code reaches the parts of the figure through child positions, so a part that is added or
// reordered changes what such a path leads to. This test follows the paths and looks at what it
// finds there.
TEST(LevelScene, TheFigureHasEveryPartTheGameAddresses) {
  SceneFixture f;
  // Stored before the scene is loaded, because the figure takes its colour while it is being
  // built.
  f.store->SetInt("globalColor", 2);
  f.Load("Level");
  Object* man = f.c->player.get();
  ASSERT_NE(man, nullptr);
  EXPECT_EQ(man->name, "MAN1");
  EXPECT_NE(man->GetComponent<Player>(), nullptr);
  EXPECT_NE(man->GetComponent<Inventory>(), nullptr);
  EXPECT_EQ(man->GetComponents<AudioSource>().size(), 3u);
  // The eleven tinted sprites of the skin.
  const std::vector<std::vector<size_t>> paths = {{0},          {0, 0},    {0, 0, 0},    {0, 0, 1},
                                                  {0, 0, 1, 0}, {0, 0, 2}, {0, 0, 2, 0}, {1},
                                                  {1, 0},       {2},       {2, 0}};
  for (const auto& path : paths) {
    Object* part = man;
    // Once a step finds nothing, the remaining steps keep the null, and the assertion after the
    // loop reports it instead of a crash.
    for (size_t step : path) part = part ? part->child(step) : nullptr;
    ASSERT_NE(part, nullptr);
    const auto* art = part->GetComponent<SpriteRenderer>();
    ASSERT_NE(art, nullptr) << part->name;
    // One colour channel is compared, which is enough to show that the stored colour number 2 has
    // reached this part.
    EXPECT_EQ(art->color.b, f.c->stickColors[2].b) << part->name;
  }
  // Its animations move the limbs: a running leg swings through a wide arc.
  auto* anim = man->GetComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  for (const char* clip : {"run", "stay", "jump1", "jump2", "sleep"})
    EXPECT_NE(anim->FindClip(clip), nullptr) << clip;
  f.Frames(5);  // the figure's own first "stay" has fired
  // The trigger comes after the figure's own first one, which could otherwise replace the running
  // clip while it is being measured.
  anim->SetTrigger("run");
  f.Frames(1);
  // The reference angle is taken one frame into the clip, and the leg must be more than 30 away
  // from it fifteen frames later. A leg that does not move would leave the difference at 0.
  const float swingFrom = man->child(1)->localRotation();
  f.Frames(15);
  EXPECT_GT(std::fabs(man->child(1)->localRotation() - swingFrom), 30);
  // Health bar: holder child 3, the bar its child 1 scaled by health.
  Object* bar = man->ChildAt({3, 1});
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(bar->GetComponent<SpriteRenderer>(), nullptr);
  // One solid collider and one trigger sensor on the figure; "Stick" carries a solid one that
  // queries do not find.
  int solid = 0, sensors = 0;
  // The conditional yields one of the two counters itself, so the addition goes to sensors for a
  // trigger and to solid for any other collider.
  for (Collider* c : man->GetComponents<Collider>()) (c->isTrigger() ? sensors : solid) += 1;
  EXPECT_EQ(solid, 1);
  EXPECT_EQ(sensors, 1);
  Object* stick = man->Find("Stick");
  ASSERT_NE(stick, nullptr);
  ASSERT_NE(stick->GetComponent<Collider>(), nullptr);
  EXPECT_FALSE(stick->GetComponent<Collider>()->isTrigger());
  // The position is read after a frame has run, so it belongs to the figure as it now stands.
  f.Frames(1);
  const Vec3 at = stick->position();
  // The query is made at the centre of "Stick" itself, where its collider would have to turn up if
  // queries could find it. Other colliders at that point are allowed.
  for (Collider* c : f.engine->physics().PointQuery({at.x, at.y}))
    EXPECT_NE(c->gameObject(), stick);
}

// Looks at the panels as the controller refers to them, most of them while hidden. The
// controller's button lists, the index stored in each button and the child order on the panels
// must all describe the same slot.
TEST(LevelScene, PanelsAndSlotButtonsSitAtTheirChildPositions) {
  SceneFixture f;
  f.Load("Level");
  Controller& c = *f.c;
  // Slots 0-5 sit on the short bar and 6-28 on the long page, which makes 29 in one list.
  ASSERT_EQ(c.invButtons.size(), 29u);
  Object* shortBar = c.shortInvFrame->parent();
  for (int i = 0; i < 29; ++i) {
    SCOPED_TRACE(i);
    Object* b = c.invButtons[static_cast<size_t>(i)].get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "InvSlot" + std::to_string(i));
    EXPECT_EQ(b->tag, "invButton");
    const auto* record = b->GetComponent<InventoryButton>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->index, i);
    EXPECT_EQ(record->shortInv, i < 6);
    // The long page: slots 7-27 are children 3-23; slots 6 and 28 follow the row's backdrop.
    const size_t pageChild = i == 6 ? 25 : i == 28 ? 26 : static_cast<size_t>(i - 4);
    // Slot 7 gives child 3 and slot 27 gives child 23. For slots below 4 the subtraction goes
    // negative and the cast turns it into a huge number, which does no harm because slots below 6
    // take the short bar branch and never use it.
    EXPECT_EQ(b,
              i < 6 ? shortBar->child(static_cast<size_t>(i)) : c.longInventory->child(pageChild));
    // Each slot button has its icon as child 0 and its count as child 1, and the coal display in
    // the furnace panel further down is built the same way.
    EXPECT_NE(b->child(0)->GetComponent<UiImage>(), nullptr);
    EXPECT_NE(b->child(1)->GetComponent<UiText>(), nullptr);
  }
  // Slots 0-20: the ones a save keeps. The panel's last child is not a slot.
  ASSERT_EQ(c.cheButtons.size(), 21u);
  // The 21 slots come first and one more child follows, so a loop over all children of the panel
  // would run one past the slots.
  EXPECT_EQ(c.chestInventory->childCount(), 22u);
  for (size_t i = 0; i < 21; ++i) {
    Object* b = c.cheButtons[i].get();
    EXPECT_EQ(b, c.chestInventory->child(i));
    EXPECT_EQ(b->tag, "cheButton");
    // The index in the record equals the position on the panel, with none of the shifts that the
    // long page has.
    EXPECT_EQ(b->GetComponent<ChestInventoryButton>()->index, static_cast<int32_t>(i));
  }
  EXPECT_NE(c.craftingInventory->ChildAt({1, 1}), nullptr);  // the recipe list
  Object* coal = c.furnaceInventory->ChildAt({1, 2});
  ASSERT_NE(coal, nullptr);
  EXPECT_NE(coal->child(0)->GetComponent<UiImage>(), nullptr);
  EXPECT_NE(coal->child(1)->GetComponent<UiText>(), nullptr);
  // Children 3 and 4 both need a text because the score is drawn twice, once as its shadow. Child
  // 5, the revive button, has to start hidden.
  EXPECT_NE(c.gameEndUI->child(3)->GetComponent<UiText>(), nullptr);
  EXPECT_NE(c.gameEndUI->child(4)->GetComponent<UiText>(), nullptr);
  EXPECT_FALSE(c.gameEndUI->child(5)->activeSelf());
  ASSERT_EQ(c.buttonsUI.size(), 5u);
  // The context buttons are used by their position in this list, so the names at two positions are
  // checked to catch a change of order.
  EXPECT_EQ(c.buttonsUI[1]->name, "EatButton");
  EXPECT_EQ(c.buttonsUI[4]->name, "SleepButton");
  EXPECT_NE(c.errorNotificationUI->child(1)->GetComponent<UiText>(), nullptr);
  EXPECT_NE(c.errorNotificationUI->GetComponent<Animator>()->FindClip("fade"), nullptr);
  EXPECT_GE(f.engine->mainCamera()->object().GetComponents<AudioSource>().size(), 5u);
  EXPECT_NE(f.engine->mainCamera()->object().child(0)->GetComponent<SpriteRenderer>(), nullptr);
  // Shown at the start: only the loading cover among the panels, and neither context button.
  for (const ObjRef* hidden : {&c.pauseUI, &c.sleepUI, &c.gameEndUI, &c.longInventory,
                               &c.chestInventory, &c.craftingInventory, &c.furnaceInventory}) {
    // These panels must exist and yet be inactive at the start, so a panel left open by the scene
    // is reported by name.
    EXPECT_FALSE(hidden->get()->activeSelf()) << hidden->get()->name;
  }
  // The loading cover is the exception: it is visible from the first frame and goes away by itself
  // after a while, which is why other tests let 70 frames pass.
  EXPECT_TRUE(c.loadingUI->activeSelf());
  EXPECT_FALSE(c.buttonsUI[1]->activeSelf());
  EXPECT_FALSE(c.buttonsUI[4]->activeSelf());
}

// Every child position the game addresses by name holds the object the builder meant for it, and
// the sound list and sound sources hold their named clips.
TEST(LevelScene, EveryNamedPositionHoldsItsObject) {
  namespace L = layout;
  // Compares the constants in the layout namespace with the names of the objects found at those
  // positions. A constant changed without the builder, or the reverse, fails with the parent's
  // name and the position.
  SceneFixture level;
  level.Load("Level");
  Controller& c = *level.c;
  Object* figure = c.player.get();
  Object* shortBar = c.shortInvFrame->parent();
  struct Case {
    const char* what;
    Object* parent;
    size_t position;
    std::string name;
  };
  // Single positions are listed here and the runs of slots are added by the loops below. Two rows
  // go one level deeper, starting from a child that is itself looked up by a named position.
  std::vector<Case> cases = {
      {"short bar frame", shortBar, L::short_bar::kFrame, "ShortInvFrame"},
      {"slot icon", c.invButtons[3].get(), L::slot_button::kIcon, "InvSlot3Icon"},
      {"slot count", c.invButtons[3].get(), L::slot_button::kCount, "InvSlot3Count"},
      {"banner text", c.errorNotificationUI.get(), L::banner::kText, "ErrorNotificationText"},
      {"score shadow", c.gameEndUI.get(), L::game_end::kScoreShadow, "ScoreShadow"},
      {"score", c.gameEndUI.get(), L::game_end::kScoreText, "ScoreText"},
      {"revive button", c.gameEndUI.get(), L::game_end::kReviveButton, "WatchAdButton"},
      {"health bar", figure, L::figure::kHealthBar, "HealthBar"},
      {"health bar fill", figure->child(L::figure::kHealthBar), L::figure::kHealthBarFill,
       "HealthBarFill"},
      {"feet", figure, L::figure::kStick, "Stick"},
      {"left leg", figure, L::figure::kLegL, "LegL"},
      {"right arm", figure->ChildAt({L::figure::kHips, L::figure::kChest}), L::figure::kArmR,
       "ArmR"},
      {"sky", &level.engine->mainCamera()->object(), L::camera::kSky, "Sky"},
  };
  for (size_t slot = 0; slot < L::short_bar::kSlots; ++slot)
    cases.push_back({"short bar slot", shortBar, slot, "InvSlot" + std::to_string(slot)});
  // Both ends are included. ChildOfSlot does the shift from slot number to child position for this
  // run only; slots 6 and 28 have constants of their own and are added separately.
  for (size_t slot = L::long_page::kFirstSlot; slot <= L::long_page::kLastSlot; ++slot) {
    cases.push_back({"long page slot", c.longInventory.get(), L::long_page::ChildOfSlot(slot),
                     "InvSlot" + std::to_string(slot)});
  }
  cases.push_back(
      {"long page slot 6", c.longInventory.get(), L::long_page::kSlot6Child, "InvSlot6"});
  cases.push_back(
      {"long page slot 28", c.longInventory.get(), L::long_page::kSlot28Child, "InvSlot28"});
  cases.push_back({"long page extra row backdrop", c.longInventory.get(),
                   L::long_page::kExtraRowBackdrop, "LongInventoryExtraSlots"});
  for (size_t slot = 0; slot < L::chest_panel::kSlots; ++slot)
    cases.push_back(
        {"chest slot", c.chestInventory.get(), slot, "ChestSlot" + std::to_string(slot)});
  // Pairs each enumerator with the object it should select, so the order of the enum and the order
  // of the controller's list are held together.
  const std::pair<L::ContextButton, const char*> buttons[] = {
      {L::ContextButton::Jump, "JumpButton"},
      {L::ContextButton::Eat, "EatButton"},
      {L::ContextButton::Ladder, "LadderButton"},
      {L::ContextButton::Drop, "DropButton"},
      {L::ContextButton::Sleep, "SleepButton"}};
  ASSERT_EQ(c.buttonsUI.size(), L::kContextButtons);
  for (const auto& [button, name] : buttons) EXPECT_EQ(c.buttonsUI[L::Index(button)]->name, name);

  // The menu gets a fixture of its own while the level's stays alive, because the rows already
  // collected hold plain pointers to objects of the level and are examined only after the menu's
  // rows have joined them.
  SceneFixture menu;
  menu.Load("Menu");
  Controller& m = *menu.c;
  Object* preview = m.skinUI->child(L::skin_panel::kPreview);
  cases.push_back(
      {"sound toggle", m.settingsUI.get(), L::settings_panel::kSoundToggle, "SoundToggle"});
  cases.push_back({"autosave toggle", m.settingsUI.get(), L::settings_panel::kAutoSaveToggle,
                   "AutoSaveToggle"});
  cases.push_back({"skin preview", m.skinUI.get(), L::skin_panel::kPreview, "SkinPreview"});
  cases.push_back({"first tinted part", preview, L::skin_panel::kFirstTintedPart, "SkinHead"});
  cases.push_back({"menu sky", &menu.engine->mainCamera()->object(), L::camera::kSky, "Sky"});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NE(k.parent, nullptr);
    const Object* at = k.parent->child(k.position);
    // A missing child and a wrongly named child are told apart: the first ends the test with the
    // position in the message, the second lets the other rows run on.
    ASSERT_NE(at, nullptr) << k.parent->name << " has no child " << k.position;
    EXPECT_EQ(at->name, k.name) << "child " << k.position << " of " << k.parent->name;
  }

  // Sounds and sources: the clip each position starts with.
  ASSERT_EQ(c.sounds.size(), std::size(kSoundClips));
  // Position i in the controller's list must hold the clip named at position i of kSoundClips. The
  // sizes were compared first, so neither list is read past its end.
  for (size_t i = 0; i < c.sounds.size(); ++i) {
    ASSERT_NE(c.sounds[i], nullptr) << kSoundClips[i];
    EXPECT_EQ(c.sounds[i]->name(), kSoundClips[i]);
  }
  // Also ties the enumerator to the name, which the loop above cannot do, as it compares only the
  // two lists with each other.
  EXPECT_EQ(c.sounds[Index(Sound::Hurt2)]->name(), "hurt2");
  // The array position is cast to the enumerator, so kSourceClips must list its clips in the order
  // of Source.
  for (size_t i = 0; i < std::size(kSourceClips); ++i) {
    const AudioSource* src = c.source(static_cast<Source>(i));
    ASSERT_NE(src, nullptr) << kSourceClips[i];
    EXPECT_EQ(src->clip->name(), kSourceClips[i]);
  }
  // The figure's sources differ only by their order among its AudioSource components, so attaching
  // another one in front of them would shift all of them.
  for (size_t i = 0; i < std::size(kFigureSourceClips); ++i) {
    const auto* src = figure->GetComponentAt<AudioSource>(i);
    ASSERT_NE(src, nullptr) << kFigureSourceClips[i];
    EXPECT_EQ(src->clip->name(), kFigureSourceClips[i]);
  }
  // Footsteps repeat for as long as the figure walks, so this source has to loop.
  EXPECT_TRUE(figure->GetComponentAt<AudioSource>(Index(FigureSource::Footsteps))->loop);
}

// Follows the starting inventory through to the slot buttons and one notification from appearing
// to fading, and then writes a picture of the screen.
TEST(LevelScene, TheLongPageShowsTheStartingStacksAndTheBannerFades) {
  SceneFixture f;
  f.Load("Level");
  f.Frames(70);  // past the loading cover
  Controller& c = *f.c;
  // Opened directly and not through its button, since only the contents of the slots matter here.
  c.longInventory->SetActive(true);
  auto icon = [&](int slot) {
    return c.invButtons[static_cast<size_t>(slot)]->child(0)->GetComponent<UiImage>()->sprite;
  };
  auto count = [&](int slot) {
    return c.invButtons[static_cast<size_t>(slot)]->child(1)->GetComponent<UiText>()->text;
  };
  // An icon is compared with the sprite of the item template at that index, so the slot must show
  // the same picture that the item has in the world.
  auto itemArt = [&](size_t index) {
    return c.itemsOri->child(index)->GetComponent<SpriteRenderer>()->sprite();
  };
  EXPECT_EQ(icon(8), itemArt(0));  // 30 grass
  EXPECT_EQ(count(8), "30");
  EXPECT_EQ(icon(18), itemArt(54));  // 10 eggs
  EXPECT_EQ(count(18), "10");
  // An empty slot keeps its image and gets the transparent sprite, and its count is an empty text,
  // not "0".
  EXPECT_EQ(icon(0), c.transparentSprite);
  EXPECT_EQ(count(20), "");

  // The second argument is the font size asked for. This message is short enough for the banner,
  // so the size arrives unchanged.
  c.PushNotification("YOU CAN'T PUT BLOCK ON THAT POSITION", 28);
  f.Frames(10);
  const auto* text = c.errorNotificationUI->child(1)->GetComponent<UiText>();
  EXPECT_EQ(text->text, "YOU CAN'T PUT BLOCK ON THAT POSITION");
  EXPECT_EQ(text->fontSize, 28);
  // The animation's own opacity is read. Ten frames after the push it must be nearly full, and
  // after 240 more nearly zero.
  EXPECT_GT(text->animatedAlpha, 0.9f);  // shown
  f.Frames(240);
  EXPECT_LT(text->animatedAlpha, 0.01f);  // and faded out again

  std::string error;
  auto renderer = Renderer::CreateOffscreen(1280, 720, &error);
  ASSERT_NE(renderer, nullptr) << error;
  const std::string shot =
      (std::filesystem::path(::testing::TempDir()) / "blockyard_long_inventory.png").string();
  EXPECT_EQ(renderer->Screenshot(*f.engine, shot), "");
  // No reference picture is compared. The size only shows that the file holds more than a nearly
  // empty image.
  EXPECT_GT(std::filesystem::file_size(shot), 10000u);
}

// Opens the inventory beside a filled chest and checks the contents shown and the place of both
// panels on the screen.
TEST(LevelScene, TheChestPanelOpensBesideTheLongPageWithTheChestsStacks) {
  SceneFixture f;
  f.Load("Level");
  f.Frames(70);
  // Index 9 is the chest, placed one cell to the right of and one above the origin.
  Object* chest = f.Place(9, 1.6f, 1.6f);
  // The arguments are slot, name, count and item index, so slot 5 holds 12 grass with index 0 and
  // slot 0 holds 3 eggs with index 54.
  chest->GetComponent<Chest>()->Set(5, "grass", 12, 0);
  chest->GetComponent<Chest>()->Set(0, "egg", 3, 54);
  // Set by hand, in place of walking the figure up to the chest. The button looks at this to
  // decide that the chest panel opens along with the long page.
  f.playerState().chestCol = chest;
  f.engine->FindByName("MoreItemButton")->GetComponent<MoreButton>()->ButtonMore();
  // One frame lets the newly opened panels fill their slots before these are read.
  f.Frames(1);
  Controller& c = *f.c;
  EXPECT_TRUE(c.longInventory->activeSelf());
  EXPECT_TRUE(c.chestInventory->activeSelf());
  auto* count = c.chestInventory->child(5)->child(1)->GetComponent<UiText>();
  EXPECT_EQ(count->text, "12");
  EXPECT_EQ(c.chestInventory->child(5)->child(0)->GetComponent<UiImage>()->sprite,
            c.itemsOri->child(0)->GetComponent<SpriteRenderer>()->sprite());
  // Slot 1 was never filled, so its count must be empty and must not repeat a neighbour's.
  EXPECT_EQ(c.chestInventory->child(1)->child(1)->GetComponent<UiText>()->text, "");
  // The two panels lie side by side on the screen, both inside it.
  const Rect page = c.longInventory->GetComponent<RectTransform>()->ScreenRect();
  const Rect panel = c.chestInventory->GetComponent<RectTransform>()->ScreenRect();
  // The right edge of the page may touch the left edge of the chest panel but not pass it. With
  // the two outer checks, both panels then fit into the screen width of 1280.
  EXPECT_LE(page.x + page.w, panel.x);
  EXPECT_GE(page.x, 0);
  EXPECT_LE(panel.x + panel.w, 1280);

  std::string error;
  auto renderer = Renderer::CreateOffscreen(1280, 720, &error);
  ASSERT_NE(renderer, nullptr) << error;
  const std::string shot =
      (std::filesystem::path(::testing::TempDir()) / "blockyard_chest_panel.png").string();
  EXPECT_EQ(renderer->Screenshot(*f.engine, shot), "");
}

// The banner lies in the strip above the panels, clear of their titles, the clock and the buttons,
// on wide and square screens; a message too long for it is drawn smaller (the history keeps the
// size asked for), never past its box.
TEST(LevelScene, TheBannerCoversNoTitleClockOrButtonAndALongMessageShrinksToFit) {
  // A fresh scene is built for each size, since the placement depends on the shape of the screen.
  // The square one is the tightest in width.
  for (const Vec2 size : {Vec2{1280, 720}, Vec2{720, 720}, Vec2{2400, 1080}}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    SceneFixture f("desktop", static_cast<int>(size.x), static_cast<int>(size.y));
    f.Load("Level");
    f.Frames(70);
    // Any object will do for opening the crafting panel, so the controller's own is used and no
    // table has to be placed.
    f.playerState().craftingCol = &f.c->object();
    f.engine->FindByName("MoreItemButton")->GetComponent<MoreButton>()->ButtonMore();
    f.Frames(1);
    // The titles compared below belong to these panels, so the comparison means something only if
    // the panel has really opened.
    ASSERT_TRUE(f.c->craftingInventory->activeSelf());
    auto rectOf = [&](const std::string& name) {
      return f.engine->FindByName(name)->GetComponent<RectTransform>()->ScreenRect();
    };
    const Rect banner = rectOf("ErrorNotification");
    for (const char* other : {"LongInventoryTitle", "CraftingTitle", "DayText", "TimeText",
                              "SaveButton", "PauseButton"}) {
      const Rect o = rectOf(other);
      // Two rectangles overlap only if their ranges cross on both axes. The comparisons are
      // strict, so edges that merely touch are allowed: a banner ending at y 40 does not overlap a
      // title starting at 40.
      const bool overlaps = banner.x < o.x + o.w && banner.x + banner.w > o.x &&
                            banner.y < o.y + o.h && banner.y + banner.h > o.y;
      EXPECT_FALSE(overlaps) << other;
    }
  }
  // The long path forces a smaller size on a single line. The last message has two lines, so it
  // shows that the width is judged line by line and not by the length of the whole text.
  const struct {
    const char* message;
    int32_t asked;
    bool smaller;
  } cases[] = {
      {"GAME SAVED", 46, false},
      {"YOU DON'T HAVE FREE SPACE IN INVENTORY", 28, false},
      {"SAVED WORLD DAMAGED - KEPT IN /home/someone/.local/share/blockyard/"
       "settings.db.damaged-save-12.json",
       28, true},
      {"SAVED WORLD DAMAGED - KEPT IN settings.db.damaged-save-1.json\n"
       "THE SAVE FILE IS READ-ONLY - SAVING IS OFF",
       28, true},
  };
  SceneFixture f;
  f.Load("Level");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message);
    f.c->PushNotification(k.message, k.asked);
    const Object* line = f.c->errorNotificationUI->child(layout::banner::kText);
    const auto* text = line->GetComponent<UiText>();
    const Vec2 box = line->GetComponent<RectTransform>()->size;
    // The equality covers both directions: a long message must shrink, and one that fits must not
    // be made smaller than asked.
    EXPECT_EQ(text->fontSize < k.asked, k.smaller) << text->fontSize;
    // Measured at the size actually chosen, so the widest line must fit the text's box after
    // shrinking.
    EXPECT_LE(WidestLinePx(text->text, static_cast<float>(text->fontSize)), box.x);
    EXPECT_EQ(f.c->notifications().back().fontSize, k.asked);
  }
}

// The controller's start-up loads the game before the other components wake: the main camera it
// hangs on must be found already, or the slots' drawing and the eat button are skipped.
TEST(LevelScene, ALoadedGameShowsItsSlotsAndTheEatButtonForFoodSelected) {
  // A saved inventory is one entry per slot, with "/" between entries and name, count and item
  // index within each. Slot 0 holds 2 apples with index 58; the loop adds the other 28 as "|0|0",
  // an empty name with no count, to reach 29.
  SceneFixture f;
  std::string inventory = "apple|2|58";
  for (int k = 1; k < 29; ++k) inventory += "/|0|0";
  // The whole save is put into the store before the scene is loaded, as it is read during
  // start-up. This line describes a single block, which is why exactly one child is expected in
  // the world at the end.
  f.store->SetString("saveData", "0|0|0");
  f.store->SetString("saveInventory", inventory);
  f.store->SetString("savePlayer", "0|2.4");
  f.store->SetInt("globalLoaded", 1);
  f.Load("Level");
  // Slot 0 is selected at the start and holds food, so the button must already be visible without
  // a frame having run.
  EXPECT_TRUE(f.c->buttonsUI[1]->activeSelf());
  EXPECT_EQ(f.c->invButtons[0]->child(1)->GetComponent<UiText>()->text, "2");
  ASSERT_EQ(f.c->blocksCreated->childCount(), 1u);  // the saved world, not a generated one
}

// Changes two settings before the menu is built and checks that its panels show them, then renders
// the menu to look at the disabled load button.
TEST(MenuScene, PanelsShowTheStoredSettings) {
  SceneFixture f;
  f.store->SetInt("globalSound", 0);
  f.store->SetInt("globalColor", 3);
  f.Load("Menu");
  Controller& c = *f.c;
  ASSERT_TRUE(c.settingsUI && c.skinUI);
  // The pictures are ordered on first, off second, so a stored 0 for the sound leads to entry 1.
  // The autosave was not stored and must show its default, on.
  EXPECT_EQ(c.settingsUI->child(4)->GetComponent<UiImage>()->sprite, c.onOff[1]);  // sound off
  EXPECT_EQ(c.settingsUI->child(6)->GetComponent<UiImage>()->sprite, c.onOff[0]);  // autosave on
  Object* preview = c.skinUI->child(4);
  ASSERT_GE(preview->childCount(), 2u);
  // Starts at 1 because child 0 of the preview is not one of the tinted parts.
  for (size_t i = 1; i < preview->childCount(); ++i)
    EXPECT_EQ(preview->child(i)->GetComponent<UiImage>()->color.g, c.stickColors[3].g);
  // No saved game: the load button is drawn at half opacity, and its label is drawn full white
  // over it (the dimming is the button's, not the label's).
  Object* load = f.engine->FindByName("LoadButton");
  ASSERT_NE(load, nullptr);
  // Half opacity is how the button shows that there is no game to load.
  EXPECT_FLOAT_EQ(load->GetComponent<UiImage>()->color.a, 0.5f);
  std::string error;
  auto renderer = Renderer::CreateOffscreen(1280, 720, &error);
  ASSERT_NE(renderer, nullptr) << error;
  f.Frames(70);  // the loading cover has gone
  renderer->Render(*f.engine);
  const Rect label =
      f.engine->FindByName("LoadButtonLabel")->GetComponent<RectTransform>()->ScreenRect();
  int white = 0;
  // Counts the pixels within the label's rectangle that are fully white and opaque. Had the
  // button's dimming carried over to its label, the letters would blend with what lies behind them
  // and hardly any pixel would match.
  for (int y = static_cast<int>(label.y); y < static_cast<int>(label.y + label.h); ++y)
    for (int x = static_cast<int>(label.x); x < static_cast<int>(label.x + label.w); ++x)
      white += renderer->PixelAt(x, y) == 0xffffffffu;
  EXPECT_GT(white, 200);
  // The time of day must lie within one day, from 0 up to but not including 24.
  EXPECT_GE(f.state.time, 0);
  EXPECT_LT(f.state.time, 24);
}

// A headless start and a few frames with sounds played make none of the content's clips' samples:
// without a device only their durations count.
TEST(LevelScene, AHeadlessStartSynthesisesNoSound) {
  // Sample data costs work at start-up, so clips are expected to put it off. The test takes hold
  // of every clip first, then starts the level and plays sounds, and finally looks at the same
  // clips again.
  SceneFixture f;
  // The clips are held as shared pointers, so they stay alive and are the very same objects when
  // they are examined at the end.
  std::vector<std::shared_ptr<const AudioClip>> unmade;
  for (const SoundRecipe& r : RealContent().sounds) {
    unmade.push_back(f.engine->audio().FindClip(r.name));
    ASSERT_TRUE(unmade.back()) << r.name;
    EXPECT_FALSE(unmade.back()->samplesMade()) << r.name;
  }
  f.Load("Level");
  for (int i = 0; i < 30; ++i) f.engine->Frame(1.0 / 60);
  // The controller's object and the figure are the two that carry the sources. Every source must
  // have a clip, and the clip must know its length although no samples exist yet.
  for (Object* o : {&f.c->object(), f.player()}) {
    for (auto* source : o->GetComponents<AudioSource>()) {
      ASSERT_TRUE(source->clip);
      EXPECT_GT(source->clip->duration(), 0) << source->clip->name();
      source->Play();
    }
  }
  f.engine->Frame(1.0 / 60);
  // Shows that the plays were really registered. Without this, the last check would also pass if
  // nothing had been played.
  EXPECT_FALSE(f.engine->audio().history().empty());
  for (const auto& clip : unmade) EXPECT_FALSE(clip->samplesMade()) << clip->name();
}

}  // namespace
