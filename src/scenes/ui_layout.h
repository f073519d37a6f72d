#pragma once
// The geometry of the scenes' UI objects, which content/layout.json gives: for each UI object the
// builders place, its anchors, offset, size and pivot (a text's font size too); for a grid of like
// objects (slots, recipe entries), its first cell and the pitch to the next. The entries are named
// here, by scene; the content loader reads them and refuses a file that lacks one or names another.
//
// content/layout.json:
//   { "Menu":  { "PlayButton": ENTRY, ... },
//     "Level": { "DayText": ENTRY, ..., "ChestSlots": ENTRY, ... } }
// ENTRY: { "anchor": [x, y]   or   "anchorMin": [x, y], "anchorMax": [x, y],
//          "offset": [x, y], "size": [w, h],
//          "pivot": [x, y] (optional, the centre by default), "rotation": degrees (optional),
//          "fontSize": n (texts only, and there required),
//          "pitch": [x, y], "columns": n (grids only, and there required: from a cell's centre to
//                   the next column's and the next row's; cells per row),
//          "narrow": { ... } (optional: where the object goes on the narrow canvas of a square,
//                   4:3 or upright screen; any of anchor or anchorMin and anchorMax, offset,
//                   size, pivot, and for a grid pitch and columns, each replacing the entry's) }
// Reference pixels of the 1280x720 canvas, y down; anchors and pivots as RectTransform has them.
// A grid's anchor, offset and size are those of its first cell.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/objects/math_types.h"

class Engine;
class Object;
class Sprite;

enum class UiKind { Box, Text, Grid };

// BOX(name), TEXT(name), GRID(name) for every entry of "Menu" in layout.json.
#define BLOCKYARD_MENU_UI(BOX, TEXT, GRID) \
  BOX(Logo)                                \
  BOX(PlayButton)                          \
  BOX(LoadButton)                          \
  BOX(SettingsButton)                      \
  BOX(SkinButton)                          \
  BOX(ExitButton)                          \
  BOX(SettingsUI)                          \
  TEXT(SettingsTitle)                      \
  BOX(ExitSettingsButton)                  \
  TEXT(SettingsHint)                       \
  TEXT(SoundLabel)                         \
  BOX(SoundToggle)                         \
  TEXT(AutoSaveLabel)                      \
  BOX(AutoSaveToggle)                      \
  TEXT(HintsLabel)                         \
  BOX(HintsToggle)                         \
  BOX(ExportSaveButton)                    \
  BOX(ImportSaveButton)                    \
  TEXT(SaveFileStatus)                     \
  BOX(SkinUI)                              \
  TEXT(SkinTitle)                          \
  BOX(ExitSkinButton)                      \
  BOX(LeftArrow)                           \
  BOX(RightArrow)                          \
  BOX(SkinPreview)                         \
  BOX(SkinPreviewFrame)                    \
  BOX(SkinHead)                            \
  BOX(SkinBody)                            \
  BOX(SkinArms)                            \
  BOX(SkinArms2)                           \
  BOX(SkinLegs)                            \
  BOX(SkinLegs2)                           \
  BOX(LoadingLogo)

// The same for "Level". The grids: the short bar's slots 0-5, the long page's slots 7-27 and its
// row of slots 6 and 28, the chest's slots, and the crafting and furnace recipe entries.
#define BLOCKYARD_LEVEL_UI(BOX, TEXT, GRID) \
  TEXT(DayText)                             \
  TEXT(TimeText)                            \
  BOX(HintBar)                              \
  TEXT(HintText)                            \
  BOX(Joystick)                             \
  BOX(JoystickKnob)                         \
  BOX(JumpButton)                           \
  BOX(LadderButton)                         \
  BOX(EatButton)                            \
  BOX(SleepButton)                          \
  BOX(PauseButton)                          \
  BOX(SaveButton)                           \
  BOX(ShortInventory)                       \
  GRID(ShortBarSlots)                       \
  BOX(ShortInvFrame)                        \
  BOX(DropButton)                           \
  BOX(MoreItemButton)                       \
  BOX(LongInventory)                        \
  TEXT(LongInventoryTitle)                  \
  TEXT(LongInventoryHint)                   \
  BOX(LongInventorySlots)                   \
  GRID(LongPageSlots)                       \
  BOX(LongInventoryExtraSlots)              \
  GRID(LongPageExtraSlots)                  \
  BOX(ChestInventory)                       \
  GRID(ChestSlots)                          \
  TEXT(ChestTitle)                          \
  BOX(CraftingInventory)                    \
  TEXT(CraftingTitle)                       \
  TEXT(CraftingHint)                        \
  BOX(CraftingRecipes)                      \
  GRID(CraftRecipeEntries)                  \
  BOX(FurnaceInventory)                     \
  TEXT(FurnaceTitle)                        \
  TEXT(FurnaceHint)                         \
  BOX(FurnaceRecipes)                       \
  GRID(FurnaceRecipeEntries)                \
  BOX(CoalDisplay)                          \
  BOX(CoalIcon)                             \
  TEXT(CoalCount)                           \
  BOX(ErrorNotification)                    \
  BOX(ErrorNotificationAccent)              \
  TEXT(ErrorNotificationText)               \
  BOX(GameEndPanel)                         \
  TEXT(GameOverText)                        \
  BOX(NextButton)                           \
  TEXT(ScoreShadow)                         \
  TEXT(ScoreText)                           \
  BOX(WatchAdButton)                        \
  TEXT(SleepText)                           \
  BOX(PausePanel)                           \
  TEXT(PauseTitle)                          \
  TEXT(PauseHint)                           \
  BOX(BackButton)                           \
  BOX(LoadingLogo)                          \
  TEXT(LoadingText)

#define BLOCKYARD_UI_ID(name) name,
enum class MenuUi : size_t { BLOCKYARD_MENU_UI(BLOCKYARD_UI_ID, BLOCKYARD_UI_ID, BLOCKYARD_UI_ID) };
enum class LevelUi : size_t {
  BLOCKYARD_LEVEL_UI(BLOCKYARD_UI_ID, BLOCKYARD_UI_ID, BLOCKYARD_UI_ID)
};
#undef BLOCKYARD_UI_ID

struct UiEntryName {
  std::string_view name;
  UiKind kind;
};

#define BLOCKYARD_UI_BOX(name) UiEntryName{#name, UiKind::Box},
#define BLOCKYARD_UI_TEXT(name) UiEntryName{#name, UiKind::Text},
#define BLOCKYARD_UI_GRID(name) UiEntryName{#name, UiKind::Grid},
// The entries of each scene, in the order of its enum.
inline constexpr UiEntryName kMenuUi[] = {
    BLOCKYARD_MENU_UI(BLOCKYARD_UI_BOX, BLOCKYARD_UI_TEXT, BLOCKYARD_UI_GRID)};
inline constexpr UiEntryName kLevelUi[] = {
    BLOCKYARD_LEVEL_UI(BLOCKYARD_UI_BOX, BLOCKYARD_UI_TEXT, BLOCKYARD_UI_GRID)};
#undef BLOCKYARD_UI_BOX
#undef BLOCKYARD_UI_TEXT
#undef BLOCKYARD_UI_GRID

// An entry's placement on the narrow canvas.
struct UiNarrowPlace {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 offset;
  Vec2 size;
  Vec2 pivot{0.5f, 0.5f};
  Vec2 pitch;       // grids
  int columns = 1;  // grids
};

// One entry of layout.json.
struct UiPlace {
  std::string_view name;  // the entry's; empty for a cell of a grid
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 offset;
  Vec2 size;
  Vec2 pivot{0.5f, 0.5f};
  std::optional<float> rotation;
  int fontSize = 0;  // texts
  Vec2 pitch;        // grids
  int columns = 1;   // grids
  std::optional<UiNarrowPlace> narrow;

  // Cell i of a grid, filling the rows in turn (each placement by its own columns).
  UiPlace Cell(size_t i) const;
  // Cell i of `count`, the last row, when shorter, centred.
  UiPlace CentredCell(size_t i, size_t count) const;
};

// Every scene's entries, by its enum; the loader leaves an entry the file lacks empty.
struct UiLayout {
  std::array<std::optional<UiPlace>, std::size(kMenuUi)> menu;
  std::array<std::optional<UiPlace>, std::size(kLevelUi)> level;

  const UiPlace& operator[](MenuUi id) const;
  const UiPlace& operator[](LevelUi id) const;
};

// The UI builders of ui_factory.h, placed by an entry. A single object must be named as its
// entry; a grid's cell takes any name.
Object* MakeUiObject(Engine& e, Object* parent, const std::string& name, const UiPlace& place);
Object* MakeImage(Engine& e, Object* parent, const std::string& name, const Sprite& sprite,
                  Color color, const UiPlace& place);
Object* MakeText(Engine& e, Object* parent, const std::string& name, const std::string& text,
                 const UiPlace& place);
Object* MakeButton(Engine& e, Object* parent, const std::string& name, const std::string& label,
                   const Sprite& icon, const UiPlace& place);
