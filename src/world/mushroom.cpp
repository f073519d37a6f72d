/*
 * Each try is a routine of its own; one that is not blocked starts no other.
 */
#include "world/mushroom.h"

#include "world/plant_growth.h"

void Mushroom::Awake() {
  StartRoutine(MushroomGrowUp(SaplingWait(*this)));
}

Routine Mushroom::MushroomGrowUp(float waitTime) {
  co_await Wait{waitTime};
  if (GrowSapling(*this, kMushroomShape) == GrowOutcome::Blocked) {
    StartRoutine(MushroomGrowUp(kSaplingRetry));
  }
}
