#pragma once
// The recipe tooltip's rows and where it stands (Controller::tutorialCraft,
// layout::recipe_tooltip): one row per ingredient, its picture and "NAME HAVE/NEED", in a warning
// colour while the player has too few. It stands beside the pointer, above it where there is room,
// and always inside the screen and clear of the shown panels' titles.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/objects/math_types.h"
#include "platform/render/sprite.h"

class Controller;
class Object;

struct TooltipRow {
  Sprite picture;
  std::string name;
  int32_t have = 0, need = 0;
  std::string whereFound;  // core/finds.h; shown while too few
};

inline constexpr Color kTooltipText{1, 1, 1, 1};
inline constexpr Color kTooltipMissing{1, 0.42f, 0.32f, 1};

// "STONE 5/8", or "FLINT 0/1\n1 IN 20 BROKEN GRASS OR DIRT".
std::string TooltipRowText(const TooltipRow& row);

// Shows `rows` in the tooltip (rows past them hidden); Place then sizes the background to them.
void FillRecipeTooltip(Object& tip, const std::vector<TooltipRow>& rows);
// Lays the tooltip out for the pointer at `pointer` (screen pixels) on the current screen.
void PlaceRecipeTooltip(Controller& c, Vec2 pointer);
