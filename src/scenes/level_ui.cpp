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
#include "scenes/ui_layout.h"

namespace {

using layout::ContextButton;
using L = LevelUi;

constexpr Color kPanel{0.1f, 0.11f, 0.14f, 0.94f};
constexpr Color kCover{0.05f, 0.06f, 0.1f, 1};

// A slot button: the slot background with a hit box, its icon and its count, in proportion to it.
Object* MakeSlot(Engine& e, Controller& c, Object* parent, const std::string& name,
                 const UiPlace& place) {
  const Vec2 side = place.size;
  Object* slot = MakeImage(e, parent, name, Art(e, "slot"), {}, place);
  slot->AddComponent<BoxCollider>(side);
  Placed(MakeImage(e, slot, name + "Icon", c.transparentSprite, {}, {0.5f, 0.5f}, {},
                   {side.x * 0.62f, side.y * 0.62f}),
         layout::slot_button::kIcon);
  Object* count =
      Placed(MakeText(e, slot, name + "Count", "", static_cast<int>(side.y * 0.27f), {1, 1},
                      {-side.x * 0.4f, -side.y * 0.27f}, {side.x * 0.6f, side.y * 0.3f}),
             layout::slot_button::kCount);
  count->GetComponent<UiText>()->alignment = TextAlign::Right;
  return slot;
}

Object* MakePanel(Engine& e, Object* parent, const std::string& name, const UiPlace& place) {
  return MakeImage(e, parent, name, Sprite{}, kPanel, place);
}

void BuildShortBar(Engine& e, Controller& c, Object* canvas, const UiLayout& ui) {
  Object* bar = MakeUiObject(e, canvas, "ShortInventory", ui[L::ShortInventory]);
  const UiPlace& slots = ui[L::ShortBarSlots];
  for (int i = 0; i < static_cast<int>(layout::short_bar::kSlots); ++i) {
    Object* slot =
        MakeSlot(e, c, bar, "InvSlot" + FormatInt(i), slots.Cell(static_cast<size_t>(i)));
    Placed(slot, static_cast<size_t>(i));
    slot->tag = "invButton";
    slot->AddComponent<InventoryButton>(true, i);
    c.invButtons[static_cast<size_t>(i)] = slot;
  }
  // The frame over the selected slot.
  Object* frame =
      Placed(MakeImage(e, bar, "ShortInvFrame", Art(e, "slotSelected"), {}, ui[L::ShortInvFrame]),
             layout::short_bar::kFrame);
  frame->GetComponent<UiImage>()->raycastTarget = false;  // taps reach the slot beneath
  c.shortInvFrame = frame;

  Object* drop = MakeButton(e, canvas, "DropButton", "", Art(e, "iconDrop"), ui[L::DropButton]);
  Object* more =
      MakeButton(e, canvas, "MoreItemButton", "", Art(e, "iconMore"), ui[L::MoreItemButton]);
  more->tag = "invButton";
  Bind(drop, &DropButton::ButtonDrop);
  Bind(more, &MoreButton::ButtonMore);
  c.buttonsUI[Index(ContextButton::Drop)] = drop;
}

// Long page: 0 its title, 1 a hint, 2 the backdrop of the grid, 3-23 slots 7-27 (7 by 3), then a
// row under the grid: 24 its backdrop, 25 and 26 slots 6 and 28.
void BuildLongInventory(Engine& e, Controller& c, Object* canvas, const UiLayout& ui) {
  namespace page_layout = layout::long_page;
  Object* page = MakePanel(e, canvas, "LongInventory", ui[L::LongInventory]);
  MakeText(e, page, "LongInventoryTitle", "INVENTORY", ui[L::LongInventoryTitle]);
  Object* pageHint =
      MakeText(e, page, "LongInventoryHint", "DRAG A STACK ONTO THE BAR", ui[L::LongInventoryHint]);
  pageHint->GetComponent<UiText>()->wrap = true;
  Placed(pageHint, page_layout::kHint);
  auto addBackdrop = [&](const std::string& name, const UiPlace& place) {
    Object* backdrop = MakeImage(e, page, name, Sprite{}, {0, 0, 0, 0.25f}, place);
    backdrop->GetComponent<UiImage>()->raycastTarget = false;
    return backdrop;
  };
  addBackdrop("LongInventorySlots", ui[L::LongInventorySlots]);
  auto addSlot = [&](size_t n, const UiPlace& place) {
    const int slotNumber = static_cast<int>(n);
    Object* slot = MakeSlot(e, c, page, "InvSlot" + FormatInt(slotNumber), place);
    Placed(slot, page_layout::ChildOfSlot(n));
    slot->tag = "invButton";
    slot->AddComponent<InventoryButton>(false, slotNumber);
    c.invButtons[n] = slot;
  };
  const UiPlace& grid = ui[L::LongPageSlots];
  for (size_t n = page_layout::kFirstSlot; n <= page_layout::kLastSlot; ++n)
    addSlot(n, grid.Cell(n - page_layout::kFirstSlot));
  Placed(addBackdrop("LongInventoryExtraSlots", ui[L::LongInventoryExtraSlots]),
         page_layout::kExtraRowBackdrop);
  const UiPlace& extraRow = ui[L::LongPageExtraSlots];
  for (size_t k = 0; k < std::size(page_layout::kExtraSlots); ++k)
    addSlot(page_layout::kExtraSlots[k], extraRow.Cell(k));
  page->SetActive(false);
  c.longInventory = page;
}

// The recipe entries of a station panel, in list order, from the top of the list: the slot
// backdrop, the product's icon (named "CraftRecipe0", ... or "FurnaceRecipe0", ...; it carries the
// recipe and makes it when pressed) and the count, in the cells of `grid`.
void AddRecipes(Engine& e, Controller& c, Object* list, const std::vector<RecipeDef>& recipes,
                bool furnace, const UiPlace& grid) {
  namespace station = layout::station_panel;
  const std::string prefix = furnace ? "FurnaceRecipe" : "CraftRecipe";
  const Object* items = c.itemsOri.get();
  for (size_t i = 0; i < recipes.size(); ++i) {
    const RecipeDef& r = recipes[i];
    const UiPlace cell = grid.Cell(i);
    const Vec2 side = cell.size;
    const std::string n = FormatInt(static_cast<int32_t>(i));
    Object* entry = MakeImage(e, list, prefix + "Entry" + n, Art(e, "slot"), {}, cell);
    entry->GetComponent<UiImage>()->raycastTarget = false;
    const Object* product = items ? items->child(static_cast<size_t>(r.createIndex)) : nullptr;
    const auto* art = product ? product->GetComponent<SpriteRenderer>() : nullptr;
    const Vec2 iconSize{side.x * 0.7f, side.y * 0.7f};
    Object* icon = Placed(MakeImage(e, entry, prefix + n, art ? art->sprite() : Sprite{}, {},
                                    {0.5f, 0.5f}, {}, iconSize),
                          station::kRecipeIcon);
    icon->AddComponent<BoxCollider>(iconSize);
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
        Placed(MakeText(e, entry, prefix + "Count" + n, "", static_cast<int>(side.y * 0.3f), {1, 1},
                        {-side.x * 0.4f, -side.y * 0.27f}, {side.x * 0.6f, side.y * 0.3f}),
               station::kRecipeCount);
    count->GetComponent<UiText>()->alignment = TextAlign::Right;
  }
}

// Station panels beside the long page. Chest: 0-20 the slots (a shorter last row centred), 21 its
// title. A chest keeps 22 slots, but a save holds slots 0-20 only: a button for slot 21 would let
// a player put away items that the next load loses.
void BuildStationPanels(Engine& e, Controller& c, Object* canvas, const Content& content) {
  const UiLayout& ui = content.layout;
  const int slots = static_cast<int>(layout::chest_panel::kSlots);
  Object* chest = MakePanel(e, canvas, "ChestInventory", ui[L::ChestInventory]);
  const UiPlace& grid = ui[L::ChestSlots];
  for (int i = 0; i < slots; ++i) {
    Object* slot = MakeSlot(e, c, chest, "ChestSlot" + FormatInt(i),
                            grid.CentredCell(static_cast<size_t>(i), static_cast<size_t>(slots)));
    Placed(slot, static_cast<size_t>(i));
    slot->tag = "cheButton";
    slot->AddComponent<ChestInventoryButton>(i);
    c.cheButtons.push_back(slot);
  }
  MakeText(e, chest, "ChestTitle", "CHEST", ui[L::ChestTitle]);
  chest->SetActive(false);
  c.chestInventory = chest;

  // Crafting and furnace: 0 the title, 1 the content: 0 a hint, 1 the recipe list, and in the
  // furnace 2 the coal display (0 its icon, 1 its count).
  namespace station = layout::station_panel;
  Object* crafting = MakePanel(e, canvas, "CraftingInventory", ui[L::CraftingInventory]);
  Placed(MakeText(e, crafting, "CraftingTitle", "CRAFTING", ui[L::CraftingTitle]), station::kTitle);
  Object* craftBody = Placed(MakeFullScreen(e, crafting, "CraftingContent"), station::kContent);
  MakeText(e, craftBody, "CraftingHint", "TAP A RECIPE TO CRAFT", ui[L::CraftingHint]);
  Object* craftList = MakeUiObject(e, craftBody, "CraftingRecipes", ui[L::CraftingRecipes]);
  AddRecipes(e, c, Placed(craftList, station::kRecipeList), content.crafting, false,
             ui[L::CraftRecipeEntries]);
  crafting->SetActive(false);
  c.craftingInventory = crafting;

  Object* furnace = MakePanel(e, canvas, "FurnaceInventory", ui[L::FurnaceInventory]);
  Placed(MakeText(e, furnace, "FurnaceTitle", "FURNACE", ui[L::FurnaceTitle]), station::kTitle);
  Object* furnaceBody = Placed(MakeFullScreen(e, furnace, "FurnaceContent"), station::kContent);
  MakeText(e, furnaceBody, "FurnaceHint", "EVERY SMELT BURNS COAL", ui[L::FurnaceHint]);
  Object* furnaceList = MakeUiObject(e, furnaceBody, "FurnaceRecipes", ui[L::FurnaceRecipes]);
  AddRecipes(e, c, Placed(furnaceList, station::kRecipeList), content.furnace, true,
             ui[L::FurnaceRecipeEntries]);
  Object* coal = Placed(
      MakeImage(e, furnaceBody, "CoalDisplay", Sprite{}, {0, 0, 0, 0.25f}, ui[L::CoalDisplay]),
      station::kCoalDisplay);
  coal->GetComponent<UiImage>()->raycastTarget = false;
  Placed(MakeImage(e, coal, "CoalIcon", Art(e, "coal"), {}, ui[L::CoalIcon]), station::kCoalIcon);
  Object* coalCount =
      Placed(MakeText(e, coal, "CoalCount", "0", ui[L::CoalCount]), station::kCoalCount);
  coalCount->GetComponent<UiText>()->alignment = TextAlign::Left;
  furnace->SetActive(false);
  c.furnaceInventory = furnace;
}

// Context and movement buttons (buttonsUI by ContextButton).
void BuildControls(Engine& e, Controller& c, Object* canvas, const UiLayout& ui) {
  Object* joy =
      MakeImage(e, canvas, "Joystick", Art(e, "joystickBase"), {1, 1, 1, 0.8f}, ui[L::Joystick]);
  MakeImage(e, joy, "JoystickKnob", Art(e, "joystickKnob"), {}, ui[L::JoystickKnob]);
  joy->AddComponent<VirtualJoystick>();
  joy->AddComponent<Joy>();
  if (Object* p = c.player.get()) {
    if (auto* player = p->GetComponent<Player>()) player->joy = joy;
  }
  joy->AddComponent<BoxCollider>();  // a press on the stick is not a press on the world

  c.buttonsUI.assign(layout::kContextButtons, nullptr);
  Object* jump = MakeButton(e, canvas, "JumpButton", "", Art(e, "iconJump"), ui[L::JumpButton]);
  jump->AddComponent<JumpButton>();
  c.buttonsUI[Index(ContextButton::Jump)] = jump;
  Object* ladder =
      MakeButton(e, canvas, "LadderButton", "", Art(e, "iconLadder"), ui[L::LadderButton]);
  ladder->AddComponent<LadderButton>();
  c.buttonsUI[Index(ContextButton::Ladder)] = ladder;
  Object* eat = MakeButton(e, canvas, "EatButton", "", Art(e, "iconEat"), ui[L::EatButton]);
  Bind(eat, &EatButton::ButtonEat);
  eat->SetActive(false);
  c.buttonsUI[Index(ContextButton::Eat)] = eat;
  Object* sleep = MakeButton(e, canvas, "SleepButton", "", Art(e, "iconSleep"), ui[L::SleepButton]);
  Bind(sleep, &SleepButton::ButtonSleep);
  sleep->SetActive(false);
  c.buttonsUI[Index(ContextButton::Sleep)] = sleep;

  Bind(MakeButton(e, canvas, "PauseButton", "", Art(e, "iconPause"), ui[L::PauseButton]),
       &PauseButton::ButtonPause);
  Bind(MakeButton(e, canvas, "SaveButton", "", Art(e, "iconSave"), ui[L::SaveButton]),
       &SaveButton::ButtonSave);
  // The keys for these buttons, the slots and the more button.
  e.CreateObject("DesktopKeys")->AddComponent<DesktopKeys>();
}

// The first-game hints: a line above the short bar, clear of the stick and the buttons.
void BuildHints(Engine& e, Controller& c, Object* canvas, const UiLayout& ui) {
  Object* bar = MakeImage(e, canvas, "HintBar", Sprite{}, {0, 0, 0, 0.55f}, ui[L::HintBar]);
  bar->GetComponent<UiImage>()->raycastTarget = false;  // taps reach the world behind it
  MakeText(e, bar, "HintText", "", ui[L::HintText])->GetComponent<UiText>()->wrap = true;
  c.firstGameHints = bar->AddComponent<FirstGameHints>();
}

void BuildClockTexts(Engine& e, Controller& c, Object* canvas, const UiLayout& ui) {
  Object* day = MakeText(e, canvas, "DayText", "DAY 1", ui[L::DayText]);
  day->GetComponent<UiText>()->alignment = TextAlign::Left;
  Object* clock = MakeText(e, canvas, "TimeText", "12:00 PM", ui[L::TimeText]);
  clock->GetComponent<UiText>()->alignment = TextAlign::Left;
  c.dayCountText = day->GetComponent<UiText>();
  c.timeCountText = clock->GetComponent<UiText>();
}

// The banner: its own strip, an accent line and the message; "fade" shows it and fades it out,
// in real time so it still fades while the game is paused.
void BuildBanner(Engine& e, Controller& c, Object* canvas, const Content& content) {
  const UiLayout& ui = content.layout;
  Object* banner = MakeImage(e, canvas, "ErrorNotification", Sprite{}, {0, 0, 0, 0.62f},
                             ui[L::ErrorNotification]);
  Object* accent = MakeImage(e, banner, "ErrorNotificationAccent", Sprite{}, {1, 0.8f, 0.3f, 0.9f},
                             ui[L::ErrorNotificationAccent]);
  // The banner never takes a tap, even while it shows.
  banner->GetComponent<UiImage>()->raycastTarget = false;
  accent->GetComponent<UiImage>()->raycastTarget = false;
  Placed(MakeText(e, banner, "ErrorNotificationText", "", ui[L::ErrorNotificationText]),
         layout::banner::kText)
      ->GetComponent<UiText>()
      ->wrap = true;
  auto* anim = banner->AddComponent<Animator>();
  anim->unscaledTime = true;
  ApplyAnimations(*anim, content, "banner");
  c.errorNotificationUI = banner;
}

// Game end: a panel, the title, the next button, the score (shadow and text), and the revive
// button, shown only while a rewarded ad is ready.
void BuildGameEnd(Engine& e, Controller& c, Object* canvas, const UiLayout& ui) {
  Object* screen = MakeFullScreen(e, canvas, "GameEndUI");
  screen->AddComponent<UiImage>(Sprite{}, Color{0, 0, 0, 0.7f});
  screen->GetComponent<RectTransform>()->fillScreen = true;
  screen->AddComponent<BoxCollider>();  // takes the taps meant for the world behind it
  MakePanel(e, screen, "GameEndPanel", ui[L::GameEndPanel]);
  MakeText(e, screen, "GameOverText", "GAME OVER", ui[L::GameOverText])
      ->GetComponent<UiText>()
      ->wrap = true;
  Object* next = MakeButton(e, screen, "NextButton", "NEXT", Sprite{}, ui[L::NextButton]);
  Bind(next, &NextButton::ButtonNext);
  Object* shadow = Placed(MakeText(e, screen, "ScoreShadow", "SCORE: 0", ui[L::ScoreShadow]),
                          layout::game_end::kScoreShadow);
  auto* shadowText = shadow->GetComponent<UiText>();
  shadowText->color = {0, 0, 0, 0.6f};
  shadowText->outline = false;
  Object* score = Placed(MakeText(e, screen, "ScoreText", "SCORE: 0", ui[L::ScoreText]),
                         layout::game_end::kScoreText);
  score->GetComponent<UiText>()->color = {1, 0.85f, 0.3f, 1};
  Object* revive =
      Placed(MakeButton(e, screen, "WatchAdButton", "REVIVE", Sprite{}, ui[L::WatchAdButton]),
             layout::game_end::kReviveButton);
  Bind(revive, &WatchAdButton::WatchAd);
  // The screen comes while the player may still be tapping the world: its buttons ignore the
  // presses of their first half second.
  for (Object* button : {next, revive}) button->GetComponent<UiButton>()->pressDelay = 0.5;
  revive->SetActive(false);
  screen->SetActive(false);
  c.gameEndUI = screen;
}

void BuildCovers(Engine& e, Controller& c, Object* canvas, const UiLayout& ui) {
  Object* sleep = MakeFullScreen(e, canvas, "SleepUI");
  sleep->AddComponent<UiImage>(Sprite{}, Color{0.02f, 0.02f, 0.08f, 0.88f});
  sleep->GetComponent<RectTransform>()->fillScreen = true;
  MakeText(e, sleep, "SleepText", "Z z z", ui[L::SleepText]);
  sleep->SetActive(false);
  c.sleepUI = sleep;

  // Pause: 0 "BG", the full-size background whose release resumes; 1 the panel with its title,
  // hint and the button back to the menu.
  Object* pause = MakeFullScreen(e, canvas, "PauseUI");
  Object* bg = MakeFullScreen(e, pause, "BG");
  bg->AddComponent<UiImage>(Sprite{}, Color{0, 0, 0, 0.55f});
  bg->GetComponent<RectTransform>()->fillScreen = true;
  bg->AddComponent<BoxCollider>();
  bg->AddComponent<PauseButton>();
  Object* panel = MakePanel(e, pause, "PausePanel", ui[L::PausePanel]);
  MakeText(e, panel, "PauseTitle", "PAUSED", ui[L::PauseTitle]);
  // A phone has no Escape key; elsewhere a click, or Escape, plays on.
  MakeText(
      e, panel, "PauseHint",
      IsPhone(e.platform()) ? "TAP OUTSIDE TO PLAY ON" : "CLICK OUTSIDE OR PRESS ESC TO PLAY ON",
      ui[L::PauseHint])
      ->GetComponent<UiText>()
      ->wrap = true;
  Bind(MakeButton(e, panel, "BackButton", "MENU", Sprite{}, ui[L::BackButton]),
       &PauseButton::BackPauseButton);
  pause->SetActive(false);
  c.pauseUI = pause;

  // Shown while the scene starts; the controller hides it after a second.
  Object* loading = MakeFullScreen(e, canvas, "LoadingUI");
  loading->AddComponent<UiImage>(Sprite{}, kCover);
  loading->GetComponent<RectTransform>()->fillScreen = true;
  loading->AddComponent<BoxCollider>();
  MakeImage(e, loading, "LoadingLogo", Art(e, "logo"), {}, ui[L::LoadingLogo]);
  MakeText(e, loading, "LoadingText", "LOADING...", ui[L::LoadingText]);
  c.loadingUI = loading;
}

}  // namespace

void BuildLevelUi(Engine& e, Controller& c, const Content& content) {
  const UiLayout& ui = content.layout;
  Object* canvas = MakeCanvas(e, "Canvas");
  c.invButtons.assign(Inventory::kSlots, nullptr);
  BuildClockTexts(e, c, canvas, ui);
  BuildHints(e, c, canvas, ui);
  BuildControls(e, c, canvas, ui);
  BuildShortBar(e, c, canvas, ui);
  BuildLongInventory(e, c, canvas, ui);
  BuildStationPanels(e, c, canvas, content);
  BuildBanner(e, c, canvas, content);
  BuildGameEnd(e, c, canvas, ui);
  BuildCovers(e, c, canvas, ui);
}
