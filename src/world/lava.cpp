/*
 * On waking, lava searches a thin strip around itself and passes its own collider to each water
 * block found there; the water's side does the rest.
 */
#include "world/lava.h"

#include "core/kinds.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "world/water.h"

void Lava::Awake() {
  Collider* own = object().GetComponent<Collider>();
  if (!own) return;
  const Vec3 at = object().position();
  // Lava at x 0 searches -3.2 to 3.2, as far as the centres two 1.6-wide cells away.
  const auto found = engine().physics().OverlapArea({at.x - kWaterReach, at.y + kStripHalfHeight},
                                                    {at.x + kWaterReach, at.y - kStripHalfHeight});
  for (Collider* coll : found) {
    Object& o = coll->object();
    if (!IsCopyOf(o.name, Kind::Water)) continue;
    if (auto* water = o.GetComponent<Water>()) water->CallCreateStone(*own);
  }
}
