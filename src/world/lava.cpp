/*
 * Looks once, when the lava is created, along a thin strip of its own row and passes its collider
 * to each water block there; the water's routine then does the waiting and the stone making.
 */
#include "world/lava.h"

#include "core/kinds.h"
#include "platform/objects/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "world/water.h"

void Lava::Awake() {
  Collider* own = object().GetComponent<Collider>();
  if (!own) return;
  const Vec3 at = object().position();
  const auto found = engine().physics().OverlapArea({at.x - kWaterReach, at.y + kStripHalfHeight},
                                                    {at.x + kWaterReach, at.y - kStripHalfHeight});
  for (Collider* coll : found) {
    Object& o = coll->object();
    if (!IsCopyOf(o.name, Kind::Water)) continue;
    if (auto* water = o.GetComponent<Water>()) water->CallCreateStone(*own);
  }
}
