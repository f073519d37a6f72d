#pragma once
// What the player reads for a kind: "STONE", "PLANKS", "IRON ORE". The code names (kinds.h) are the
// content's and the save's; these are for texts on screen only.
#include <string>
#include <string_view>

#include "core/kinds.h"

std::string_view KindLabel(Kind k);
// The label of an item index (a kind's code), else the item name in capitals.
std::string ItemLabel(int32_t index, std::string_view itemName);
