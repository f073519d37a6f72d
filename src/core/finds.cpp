/*
 * Builds the text from the odds in the find tables, so a changed chance shows in the wording
 * without an edit here.
 */
#include "core/finds.h"

#include "platform/store/number_text.h"

std::string WhereFound(Kind k) {
  const auto odds = [](const Find& f) { return "1 IN " + FormatInt(f.odds); };
  for (const Find& f : kGroundFinds)
    if (f.item == k) return odds(f) + " BROKEN GRASS OR DIRT";
  if (k == kLeavesFind.item) return odds(kLeavesFind) + " BROKEN LEAVES";
  if (k == kMushroomCapFind.item) return odds(kMushroomCapFind) + " BROKEN MUSHROOM CAPS";
  return {};
}
