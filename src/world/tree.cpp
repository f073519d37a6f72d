/*
 * Tries to grow after the first wait; each blocked try starts one new routine.
 */
#include "world/tree.h"

#include "world/plant_growth.h"

void Tree::Awake() {
  StartRoutine(TreeGrowUp(SaplingWait(*this)));
}

Routine Tree::TreeGrowUp(float waitTime) {
  co_await Wait{waitTime};
  if (GrowSapling(*this, kTreeShape) == GrowOutcome::Blocked) {
    StartRoutine(TreeGrowUp(kSaplingRetry));
  }
}
