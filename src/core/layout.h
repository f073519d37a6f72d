#pragma once
// Child positions the game addresses, named once. The scene builders create each panel's
// children in this order and check each named child lands where it is named; the game finds them
// by these names, so the two cannot drift apart.
#include <cstddef>
#include <string_view>

namespace layout {

// Controller::buttonsUI: the context and movement buttons.
enum class ContextButton : size_t { Jump, Eat, Ladder, Drop, Sleep };
inline constexpr size_t kContextButtons = 5;
constexpr size_t Index(ContextButton b) {
  return static_cast<size_t>(b);
}

// A slot button: its icon and its count.
namespace slot_button {
inline constexpr size_t kIcon = 0;
inline constexpr size_t kCount = 1;
}  // namespace slot_button

// The short bar: children 0-5 are inventory slots 0-5, then the frame over the selected one.
namespace short_bar {
inline constexpr size_t kSlots = 6;
inline constexpr size_t kFrame = 6;
}  // namespace short_bar

// The long page: its title, a hint, the grid's backdrop, then inventory slots 7-27 (7 by 3), then
// a row under the grid: its backdrop and slots 6 and 28.
namespace long_page {
inline constexpr size_t kHint = 1;
inline constexpr size_t kFirstSlot = 7;
inline constexpr size_t kLastSlot = 27;
inline constexpr size_t kFirstSlotChild = 3;
inline constexpr size_t kExtraRowBackdrop = 24;
inline constexpr size_t kSlot6 = 6;
inline constexpr size_t kSlot6Child = 25;
inline constexpr size_t kSlot28 = 28;
inline constexpr size_t kSlot28Child = 26;
// The page's slots besides the grid's, in child order.
inline constexpr size_t kExtraSlots[] = {kSlot6, kSlot28};
constexpr size_t ChildOfSlot(size_t slot) {
  if (slot == kSlot6) return kSlot6Child;
  if (slot == kSlot28) return kSlot28Child;
  return slot - kFirstSlot + kFirstSlotChild;
}
}  // namespace long_page

// The chest panel: slot buttons 0-20 are chest slots 0-20, then its title.
namespace chest_panel {
inline constexpr size_t kSlots = 21;
}  // namespace chest_panel

// The crafting and furnace panels: child 0 is the title, child 1 holds the recipe list (its child
// 1) and, in the furnace, the coal display (its child 2: an icon, then the count). A recipe entry
// is its icon (which carries the recipe and crafts when pressed), then its count.
namespace station_panel {
inline constexpr size_t kTitle = 0;
inline constexpr size_t kContent = 1;
inline constexpr size_t kRecipeList = 1;
inline constexpr size_t kCoalDisplay = 2;
inline constexpr size_t kRecipeIcon = 0, kRecipeCount = 1;
inline constexpr size_t kCoalIcon = 0, kCoalCount = 1;
}  // namespace station_panel

// The recipe tooltip (a world object): its background, then one row per ingredient (a sprite with
// the ingredient's name and have/need as its child text).
namespace recipe_tooltip {
inline constexpr size_t kBackground = 0;
inline constexpr size_t kFirstRow = 1;
inline constexpr size_t kRowText = 0;
}  // namespace recipe_tooltip

// The banner: an accent line, then the message.
namespace banner {
inline constexpr size_t kText = 1;
}  // namespace banner

// The game-end screen: a panel, the title, the next button, the score's shadow and text, and the
// revive button.
namespace game_end {
inline constexpr size_t kScoreShadow = 3;
inline constexpr size_t kScoreText = 4;
inline constexpr size_t kReviveButton = 5;
}  // namespace game_end

// The menu's settings panel: title, close, hint, then a label and a toggle for each setting.
namespace settings_panel {
inline constexpr size_t kSoundToggle = 4;
inline constexpr size_t kAutoSaveToggle = 6;
inline constexpr size_t kHintsToggle = 8;
}  // namespace settings_panel

// The menu's skin panel: title, close, the two arrows, then the preview: a frame followed by the
// figure's parts, which take the chosen colour.
namespace skin_panel {
inline constexpr size_t kPreview = 4;
inline constexpr size_t kFrame = 0;  // of the preview; it holds the parts' edges
inline constexpr size_t kFirstTintedPart = 1;
}  // namespace skin_panel

// The figure: 0 hips > 0 chest > (0 head, 1 and 2 arms > forearms); 1 and 2 legs > shins; then
// the health bar holder (0 its back, 1 the bar) and "Stick", the feet.
namespace figure {
inline constexpr int kHips = 0, kChest = 0, kHead = 0, kArmL = 1, kArmR = 2, kForearm = 0;
inline constexpr int kLegL = 1, kLegR = 2, kShin = 0;
inline constexpr size_t kHealthBar = 3;
inline constexpr size_t kHealthBarFill = 1;
inline constexpr size_t kHealthGain = 2;  // "+N" after a bite
inline constexpr size_t kStick = 4;
// The dot at an elbow or a knee (a child of the forearm or the shin), tinted with the skin.
inline constexpr std::string_view kJointName = "Joint";
// The edge behind each part (a child of it), in the colour that stands out from the skin.
inline constexpr std::string_view kEdgeName = "Edge";
}  // namespace figure

// The main camera: the sky is its first child.
namespace camera {
inline constexpr size_t kSky = 0;
}  // namespace camera

}  // namespace layout
