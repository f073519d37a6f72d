#include "scenes/level_ui.h"

#include <algorithm>
#include <string>

#include "ads/watch_ad_button.h"
#include "core/controller.h"
#include "core/first_game_hints.h"
#include "core/layout.h"
#include "frontend/desktop_keys.h"
#include "frontend/more_button.h"
#include "frontend/next_button.h"
#include "frontend/pause_button.h"
#include "frontend/save_button.h"
#include "inventory/chest_inventory_button.h"
#include "inventory/craft_inventory_info.h"
#include "inventory/inventory.h"
#include "inventory/inventory_button.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/number_text.h"
#include "platform/ui/animator.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/virtual_joystick.h"
#include "player/drop_button.h"
#include "player/eat_button.h"
#include "player/joy.h"
#include "player/jump_button.h"
#include "player/ladder_button.h"
#include "player/player.h"
#include "player/sleep_button.h"
#include "scenes/content.h"
#include "scenes/ui_factory.h"

namespace {

using layout::ContextButton;

constexpr float kSlot = 84;   // a slot button's side, reference pixels
constexpr float kPitch = 88;  // distance between slot centres on the bars
constexpr float kPagePitch = 84;
constexpr Color kPanel{0.1f, 0.11f, 0.14f, 0.94f};
constexpr Color kCover{0.05f, 0.06f, 0.1f, 1};

// A slot button: the slot background with a hit box, its icon and its count.
Object* MakeSlot(Engine& e, Controller& c, Object* parent, const std::string& name, Vec2 anchor,
                 Vec2 offset, float side) {
  Object* slot = MakeImage(e, parent, name, Art(e, "slot"), {}, anchor, offset, {side, side});
  slot->AddComponent<BoxCollider>(Vec2{side, side});
  Placed(MakeImage(e, slot, name + "Icon", c.transparentSprite, {}, {0.5f, 0.5f}, {},
                   {side * 0.62f, side * 0.62f}),
         layout::slot_button::kIcon);
  Object* count =
      Placed(MakeText(e, slot, name + "Count", "", static_cast<int>(side * 0.27f), {1, 1},
                      {-side * 0.4f, -side * 0.27f}, {side * 0.6f, side * 0.3f}),
             layout::slot_button::kCount);
  count->GetComponent<UiText>()->alignment = TextAlign::Right;
  return slot;
}

Object* MakePanel(Engine& e, Object* parent, const std::string& name, Vec2 offset, Vec2 size) {
  return MakeImage(e, parent, name, Sprite{}, kPanel, {0.5f, 0.5f}, offset, size);
}

Object* MakeTitle(Engine& e, Object* parent, const std::string& name, const std::string& text) {
  return MakeText(e, parent, name, text, 30, {0.5f, 0}, {0, 30}, {400, 40});
}

void BuildShortBar(Engine& e, Controller& c, Object* canvas) {
  Object* bar =
      MakeUiObject(e, canvas, "ShortInventory", {0.5f, 1}, {0, -58}, {6 * kPitch, kPitch});
  for (int i = 0; i < static_cast<int>(layout::short_bar::kSlots); ++i) {
    Object* slot = MakeSlot(e, c, bar, "InvSlot" + FormatInt(i), {0, 0.5f},
                            {kPitch / 2 + kPitch * static_cast<float>(i), 0}, kSlot);
    Placed(slot, static_cast<size_t>(i));
    slot->tag = "invButton";
    slot->AddComponent<InventoryButton>(true, i);
    c.invButtons[static_cast<size_t>(i)] = slot;
  }
  // The frame over the selected slot.
  Object* frame = Placed(MakeImage(e, bar, "ShortInvFrame", Art(e, "slotSelected"), {}, {0, 0.5f},
                                   {kPitch / 2, 0}, {kSlot + 10, kSlot + 10}),
                         layout::short_bar::kFrame);
  frame->GetComponent<UiImage>()->raycastTarget = false;  // taps reach the slot beneath
  c.shortInvFrame = frame;

  Object* drop = MakeButton(e, canvas, "DropButton", "", Art(e, "iconDrop"), {0.5f, 1},
                            {-3 * kPitch - 64, -58}, {kSlot, kSlot});
  Object* more = MakeButton(e, canvas, "MoreItemButton", "", Art(e, "iconMore"), {0.5f, 1},
                            {3 * kPitch + 64, -58}, {kSlot, kSlot});
  more->tag = "invButton";
  Bind(drop, &DropButton::ButtonDrop);
  Bind(more, &MoreButton::ButtonMore);
  c.buttonsUI[Index(ContextButton::Drop)] = drop;
}

// Long page: 0 its title, 1 a hint, 2 the backdrop of the grid, 3-23 slots 7-27 (7 by 3), then a
// row centred under the grid: 24 its backdrop, 25 and 26 slots 6 and 28.
void BuildLongInventory(Engine& e, Controller& c, Object* canvas) {
  namespace page_layout = layout::long_page;
  constexpr float kTop = 102;    // from the page's top edge to the first row's centre
  constexpr float kRowGap = 14;  // between the grid and the row of slots 6 and 28
  constexpr float kBottom = 86;  // from that row's centre to the page's bottom edge
  const Vec2 size{7 * kPagePitch + 40, kTop + 3 * kPagePitch + kRowGap + kBottom};
  const float firstRow = kTop - size.y / 2;  // the first row's centre, from the page's centre
  Object* page = MakePanel(e, canvas, "LongInventory", {-190, -20}, size);
  MakeTitle(e, page, "LongInventoryTitle", "INVENTORY");
  MakeText(e, page, "LongInventoryHint", "DRAG A STACK ONTO THE BAR", 18, {0.5f, 1}, {0, -22},
           {500, 30});
  auto addBackdrop = [&](const std::string& name, Vec2 offset, Vec2 slots) {
    return MakeImage(e, page, name, Sprite{}, {0, 0, 0, 0.25f}, {0.5f, 0.5f}, offset,
                     {slots.x * kPagePitch + 8, slots.y * kPagePitch + 8});
  };
  addBackdrop("LongInventorySlots", {0, firstRow + kPagePitch}, {7, 3})
      ->GetComponent<UiImage>()
      ->raycastTarget = false;
  auto addSlot = [&](size_t n, Vec2 offset) {
    const int slotNumber = static_cast<int>(n);
    Object* slot =
        MakeSlot(e, c, page, "InvSlot" + FormatInt(slotNumber), {0.5f, 0.5f}, offset, kSlot - 4);
    Placed(slot, page_layout::ChildOfSlot(n));
    slot->tag = "invButton";
    slot->AddComponent<InventoryButton>(false, slotNumber);
    c.invButtons[n] = slot;
  };
  for (size_t n = page_layout::kFirstSlot; n <= page_layout::kLastSlot; ++n) {
    const size_t k = n - page_layout::kFirstSlot;
    const float col = static_cast<float>(k % 7), row = static_cast<float>(k / 7);
    addSlot(n, {(col - 3) * kPagePitch, firstRow + row * kPagePitch});
  }
  const float extraRow = firstRow + 3 * kPagePitch + kRowGap;
  Placed(addBackdrop("LongInventoryExtraSlots", {0, extraRow}, {2, 1}),
         page_layout::kExtraRowBackdrop)
      ->GetComponent<UiImage>()
      ->raycastTarget = false;
  addSlot(page_layout::kSlot6, {-kPagePitch / 2, extraRow});
  addSlot(page_layout::kSlot28, {kPagePitch / 2, extraRow});
  page->SetActive(false);
  c.longInventory = page;
}

// The recipe entries of a station panel, in list order, from the top of the list: the slot
// backdrop, the product's icon (named "CraftRecipe0", ... or "FurnaceRecipe0", ...; it carries the
// recipe and makes it when pressed) and the count. The furnace's few recipes get larger cells.
void AddRecipes(Engine& e, Controller& c, Object* list, const std::vector<RecipeDef>& recipes,
                bool furnace) {
  namespace station = layout::station_panel;
  const std::string prefix = furnace ? "FurnaceRecipe" : "CraftRecipe";
  const int columns = furnace ? 3 : 6;
  const float pitch = furnace ? 96 : 62, side = pitch - 5;
  const Object* items = c.itemsOri.get();
  for (size_t i = 0; i < recipes.size(); ++i) {
    const RecipeDef& r = recipes[i];
    const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    const Vec2 at{(static_cast<float>(col) - static_cast<float>(columns - 1) / 2) * pitch,
                  pitch / 2 + static_cast<float>(row) * pitch};
    const std::string n = FormatInt(static_cast<int32_t>(i));
    Object* entry =
        MakeImage(e, list, prefix + "Entry" + n, Art(e, "slot"), {}, {0.5f, 0}, at, {side, side});
    entry->GetComponent<UiImage>()->raycastTarget = false;
    const Object* product = items ? items->child(static_cast<size_t>(r.createIndex)) : nullptr;
    const auto* art = product ? product->GetComponent<SpriteRenderer>() : nullptr;
    Object* icon = Placed(MakeImage(e, entry, prefix + n, art ? art->sprite() : Sprite{}, {},
                                    {0.5f, 0.5f}, {}, {side * 0.7f, side * 0.7f}),
                          station::kRecipeIcon);
    icon->AddComponent<BoxCollider>(Vec2{side * 0.7f, side * 0.7f});
    icon->AddComponent<UiButton>();
    auto* info =
        Bind(icon, furnace ? &CraftInventoryInfo::FurnaceButton : &CraftInventoryInfo::CraftButton);
    for (const Ingredient& ing : r.requires_) {
      info->requirementsName.push_back(ing.name);
      info->requirementsValue.push_back(ing.value);
      info->requirementsIndex.push_back(ing.index);
    }
    info->createName = r.createName;
    info->createSize = r.createSize;
    info->createIndex = r.createIndex;
    Object* count =
        Placed(MakeText(e, entry, prefix + "Count" + n, "", static_cast<int>(side * 0.3f), {1, 1},
                        {-side * 0.4f, -side * 0.27f}, {side * 0.6f, side * 0.3f}),
               station::kRecipeCount);
    count->GetComponent<UiText>()->alignment = TextAlign::Right;
  }
}

// Station panels beside the long page. Chest: 0-20 the slots (6 by 4, the last row of three
// centred), 21 its title; its top lines up with the long page's, clear of the buttons in the
// corners. A chest keeps 22 slots, but a save holds slots 0-20 only: a button for slot 21
// would let a player put away items that the next load loses.
void BuildStationPanels(Engine& e, Controller& c, Object* canvas, const Content& content) {
  const float pitch = 76;
  constexpr int kColumns = 6, kRows = 4;
  const int slots = static_cast<int>(layout::chest_panel::kSlots);
  const Vec2 chestSize{kColumns * pitch + 30, kRows * pitch + 70};
  Object* chest = MakePanel(e, canvas, "ChestInventory", {380, chestSize.y / 2 - 247}, chestSize);
  for (int i = 0; i < slots; ++i) {
    const int row = i / kColumns;
    const int inRow = std::min(kColumns, slots - row * kColumns);  // the last row is shorter
    const float col = static_cast<float>(i % kColumns) + static_cast<float>(kColumns - inRow) / 2;
    Object* slot = MakeSlot(e, c, chest, "ChestSlot" + FormatInt(i), {0.5f, 0.5f},
                            {(col - (kColumns - 1) / 2.0f) * pitch,
                             (static_cast<float>(row) - (kRows - 1) / 2.0f) * pitch + 22},
                            pitch - 4);
    Placed(slot, static_cast<size_t>(i));
    slot->tag = "cheButton";
    slot->AddComponent<ChestInventoryButton>(i);
    c.cheButtons.push_back(slot);
  }
  MakeTitle(e, chest, "ChestTitle", "CHEST");
  chest->SetActive(false);
  c.chestInventory = chest;

  // Crafting and furnace: 0 the title, 1 the content: 0 a hint, 1 the recipe list, and in the
  // furnace 2 the coal display (0 its icon, 1 its count).
  namespace station = layout::station_panel;
  // As tall as the long page with their tops aligned, clear of the buttons in the corners.
  const Vec2 size{400, 412}, at{380, -41};
  Object* crafting = MakePanel(e, canvas, "CraftingInventory", at, size);
  MakeTitle(e, crafting, "CraftingTitle", "CRAFTING");
  Object* craftBody = Placed(MakeFullScreen(e, crafting, "CraftingContent"), station::kContent);
  MakeText(e, craftBody, "CraftingHint", "TAP A RECIPE TO CRAFT", 18, {0.5f, 1}, {0, -22},
           {340, 30});
  Object* craftList =
      MakeUiObject(e, craftBody, "CraftingRecipes", {0.5f, 0}, {0, 214}, {380, 316});
  AddRecipes(e, c, Placed(craftList, station::kRecipeList), content.crafting, false);
  crafting->SetActive(false);
  c.craftingInventory = crafting;

  Object* furnace = MakePanel(e, canvas, "FurnaceInventory", at, size);
  MakeTitle(e, furnace, "FurnaceTitle", "FURNACE");
  Object* furnaceBody = Placed(MakeFullScreen(e, furnace, "FurnaceContent"), station::kContent);
  MakeText(e, furnaceBody, "FurnaceHint", "EVERY SMELT BURNS COAL", 18, {0.5f, 1}, {0, -22},
           {340, 30});
  Object* furnaceList =
      MakeUiObject(e, furnaceBody, "FurnaceRecipes", {0.5f, 0}, {0, 246}, {380, 200});
  AddRecipes(e, c, Placed(furnaceList, station::kRecipeList), content.furnace, true);
  Object* coal = Placed(MakeImage(e, furnaceBody, "CoalDisplay", Sprite{}, {0, 0, 0, 0.25f},
                                  {0.5f, 0}, {0, 100}, {200, 60}),
                        station::kCoalDisplay);
  coal->GetComponent<UiImage>()->raycastTarget = false;
  Placed(MakeImage(e, coal, "CoalIcon", Art(e, "coal"), {}, {0, 0.5f}, {36, 0}, {44, 44}),
         station::kCoalIcon);
  Object* coalCount = Placed(
      MakeText(e, coal, "CoalCount", "0", 26, {0, 0.5f}, {125, 0}, {120, 40}), station::kCoalCount);
  coalCount->GetComponent<UiText>()->alignment = TextAlign::Left;
  furnace->SetActive(false);
  c.furnaceInventory = furnace;
}

// Context and movement buttons (buttonsUI by ContextButton).
void BuildControls(Engine& e, Controller& c, Object* canvas) {
  Object* joy = MakeImage(e, canvas, "Joystick", Art(e, "joystickBase"), {1, 1, 1, 0.8f}, {0, 1},
                          {150, -150}, {200, 200});
  MakeImage(e, joy, "JoystickKnob", Art(e, "joystickKnob"), {}, {0.5f, 0.5f}, {}, {90, 90});
  joy->AddComponent<VirtualJoystick>();
  joy->AddComponent<Joy>();
  if (Object* p = c.player.get()) {
    if (auto* player = p->GetComponent<Player>()) player->joy = joy;
  }
  joy->AddComponent<BoxCollider>();  // a press on the stick is not a press on the world

  c.buttonsUI.assign(layout::kContextButtons, nullptr);
  Object* jump =
      MakeButton(e, canvas, "JumpButton", "", Art(e, "iconJump"), {1, 1}, {-110, -130}, {130, 130});
  jump->AddComponent<JumpButton>();
  c.buttonsUI[Index(ContextButton::Jump)] = jump;
  Object* ladder = MakeButton(e, canvas, "LadderButton", "", Art(e, "iconLadder"), {1, 1},
                              {-255, -150}, {100, 100});
  ladder->AddComponent<LadderButton>();
  c.buttonsUI[Index(ContextButton::Ladder)] = ladder;
  Object* eat =
      MakeButton(e, canvas, "EatButton", "", Art(e, "iconEat"), {1, 1}, {-110, -285}, {100, 100});
  Bind(eat, &EatButton::ButtonEat);
  eat->SetActive(false);
  c.buttonsUI[Index(ContextButton::Eat)] = eat;
  Object* sleep = MakeButton(e, canvas, "SleepButton", "", Art(e, "iconSleep"), {1, 1},
                             {-255, -285}, {100, 100});
  Bind(sleep, &SleepButton::ButtonSleep);
  sleep->SetActive(false);
  c.buttonsUI[Index(ContextButton::Sleep)] = sleep;

  Bind(MakeButton(e, canvas, "PauseButton", "", Art(e, "iconPause"), {1, 0}, {-60, 56}, {80, 80}),
       &PauseButton::ButtonPause);
  Bind(MakeButton(e, canvas, "SaveButton", "", Art(e, "iconSave"), {1, 0}, {-150, 56}, {80, 80}),
       &SaveButton::ButtonSave);
  // The keys for these buttons, the slots and the more button.
  e.CreateObject("DesktopKeys")->AddComponent<DesktopKeys>();
}

// The first-game hints: a line above the short bar, clear of the stick and the buttons.
void BuildHints(Engine& e, Controller& c, Object* canvas) {
  Object* bar =
      MakeImage(e, canvas, "HintBar", Sprite{}, {0, 0, 0, 0.55f}, {0.5f, 1}, {0, -128}, {640, 34});
  bar->GetComponent<UiImage>()->raycastTarget = false;  // taps reach the world behind it
  MakeText(e, bar, "HintText", "", 18, {0.5f, 0.5f}, {}, {630, 32});
  c.firstGameHints = bar->AddComponent<FirstGameHints>();
}

void BuildClockTexts(Engine& e, Controller& c, Object* canvas) {
  Object* day = MakeText(e, canvas, "DayText", "DAY 1", 32, {0, 0}, {130, 40}, {220, 40});
  day->GetComponent<UiText>()->alignment = TextAlign::Left;
  Object* clock = MakeText(e, canvas, "TimeText", "12:00 PM", 26, {0, 0}, {130, 78}, {220, 34});
  clock->GetComponent<UiText>()->alignment = TextAlign::Left;
  c.dayCountText = day->GetComponent<UiText>();
  c.timeCountText = clock->GetComponent<UiText>();
}

// The banner: its own strip, an accent line and the message; "fade" shows it and fades it out,
// in real time so it still fades while the game is paused.
void BuildBanner(Engine& e, Controller& c, Object* canvas, const Content& content) {
  Object* banner = MakeImage(e, canvas, "ErrorNotification", Sprite{}, {0, 0, 0, 0.62f}, {0.5f, 0},
                             {0, 150}, {940, 72});
  Object* accent = MakeImage(e, banner, "ErrorNotificationAccent", Sprite{}, {1, 0.8f, 0.3f, 0.9f},
                             {0.5f, 1}, {0, -2}, {940, 4});
  // The banner never takes a tap, even while it shows.
  banner->GetComponent<UiImage>()->raycastTarget = false;
  accent->GetComponent<UiImage>()->raycastTarget = false;
  Placed(MakeText(e, banner, "ErrorNotificationText", "", 28, {0.5f, 0.5f}, {}, {920, 64}),
         layout::banner::kText);
  auto* anim = banner->AddComponent<Animator>();
  anim->unscaledTime = true;
  ApplyAnimations(*anim, content, "banner");
  c.errorNotificationUI = banner;
}

// Game end: a panel, the title, the next button, the score (shadow and text), and the revive
// button, shown only while a rewarded ad is ready.
void BuildGameEnd(Engine& e, Controller& c, Object* canvas) {
  Object* screen = MakeFullScreen(e, canvas, "GameEndUI");
  screen->AddComponent<UiImage>(Sprite{}, Color{0, 0, 0, 0.7f});
  screen->AddComponent<BoxCollider>();  // takes the taps meant for the world behind it
  MakePanel(e, screen, "GameEndPanel", {0, 0}, {620, 430});
  MakeText(e, screen, "GameOverText", "GAME OVER", 64, {0.5f, 0.5f}, {0, -140}, {600, 80});
  Bind(MakeButton(e, screen, "NextButton", "NEXT", Sprite{}, {0.5f, 0.5f}, {0, 130}, {260, 80}),
       &NextButton::ButtonNext);
  Object* shadow =
      Placed(MakeText(e, screen, "ScoreShadow", "SCORE: 0", 44, {0.5f, 0.5f}, {3, -27}, {560, 60}),
             layout::game_end::kScoreShadow);
  auto* shadowText = shadow->GetComponent<UiText>();
  shadowText->color = {0, 0, 0, 0.6f};
  shadowText->outline = false;
  Object* score =
      Placed(MakeText(e, screen, "ScoreText", "SCORE: 0", 44, {0.5f, 0.5f}, {0, -30}, {560, 60}),
             layout::game_end::kScoreText);
  score->GetComponent<UiText>()->color = {1, 0.85f, 0.3f, 1};
  Object* revive = Placed(
      MakeButton(e, screen, "WatchAdButton", "REVIVE", Sprite{}, {0.5f, 0.5f}, {0, 45}, {260, 70}),
      layout::game_end::kReviveButton);
  Bind(revive, &WatchAdButton::WatchAd);
  revive->SetActive(false);
  screen->SetActive(false);
  c.gameEndUI = screen;
}

void BuildCovers(Engine& e, Controller& c, Object* canvas) {
  Object* sleep = MakeFullScreen(e, canvas, "SleepUI");
  sleep->AddComponent<UiImage>(Sprite{}, Color{0.02f, 0.02f, 0.08f, 0.88f});
  MakeText(e, sleep, "SleepText", "Z z z", 60, {0.5f, 0.5f}, {}, {400, 90});
  sleep->SetActive(false);
  c.sleepUI = sleep;

  // Pause: 0 "BG", the full-size background whose release resumes; 1 the panel with its title,
  // hint and the button back to the menu.
  Object* pause = MakeFullScreen(e, canvas, "PauseUI");
  Object* bg = MakeFullScreen(e, pause, "BG");
  bg->AddComponent<UiImage>(Sprite{}, Color{0, 0, 0, 0.55f});
  bg->AddComponent<BoxCollider>();
  bg->AddComponent<PauseButton>();
  Object* panel = MakePanel(e, pause, "PausePanel", {0, 0}, {480, 320});
  MakeTitle(e, panel, "PauseTitle", "PAUSED");
  // A phone has no Escape key; elsewhere a click, or Escape, plays on.
  MakeText(
      e, panel, "PauseHint",
      IsPhone(e.platform()) ? "TAP OUTSIDE TO PLAY ON" : "CLICK OUTSIDE OR PRESS ESC TO PLAY ON",
      18, {0.5f, 1}, {0, -30}, {460, 30});
  Bind(MakeButton(e, panel, "BackButton", "MENU", Sprite{}, {0.5f, 0.5f}, {0, 10}, {240, 80}),
       &PauseButton::BackPauseButton);
  pause->SetActive(false);
  c.pauseUI = pause;

  // Shown while the scene starts; the controller hides it after a second.
  Object* loading = MakeFullScreen(e, canvas, "LoadingUI");
  loading->AddComponent<UiImage>(Sprite{}, kCover);
  loading->AddComponent<BoxCollider>();
  MakeImage(e, loading, "LoadingLogo", Art(e, "logo"), {}, {0.5f, 0.5f}, {0, -40}, {500, 120});
  MakeText(e, loading, "LoadingText", "LOADING...", 30, {0.5f, 0.5f}, {0, 70}, {400, 50});
  c.loadingUI = loading;
}

}  // namespace

void BuildLevelUi(Engine& e, Controller& c, const Content& content) {
  Object* canvas = MakeCanvas(e, "Canvas");
  c.invButtons.assign(Inventory::kSlots, nullptr);
  BuildClockTexts(e, c, canvas);
  BuildHints(e, c, canvas);
  BuildControls(e, c, canvas);
  BuildShortBar(e, c, canvas);
  BuildLongInventory(e, c, canvas);
  BuildStationPanels(e, c, canvas, content);
  BuildBanner(e, c, canvas, content);
  BuildGameEnd(e, c, canvas);
  BuildCovers(e, c, canvas);
}
