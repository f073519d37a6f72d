/*
 * Pairs water with lava and keeps stone between them. A pair begins when new water finds lava
 * around it or when new lava calls in, and each pair runs its own routine.
 */
#include "world/water.h"

#include <vector>

#include "core/controller.h"
#include "core/kinds.h"
#include "platform/objects/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

void Water::Awake() {
  const Vec3 at = object().position();
  for (Collider* coll : engine().physics().OverlapCircle({at.x, at.y}, kLavaReach)) {
    if (IsCopyOf(coll->object().name, Kind::Lava)) CallCreateStone(*coll);
  }
}

void Water::CallCreateStone(Collider& coll) {
  StartRoutine(CreateStone(Ref<Collider>(&coll)));
}

Routine Water::CreateStone(Ref<Collider> coll) {
  while (true) {
    co_await Wait{kStoneEvery};
    const Collider* lava = coll.get();
    if (!lava) co_return;  // the lava is gone: this routine is over for good
    const Vec3 water = object().position();
    // Water at x 0 and lava at x 3.2 give 1.6; the height is the water's.
    const Vec2 mid{(lava->object().position().x + water.x) / 2, water.y};
    // Anything at the midpoint only postpones the stone to the next check; ending here would leave
    // a broken stone unreplaced.
    if (engine().physics().OverlapCircleFirst(mid, kMidpointProbe)) continue;
    Controller* c = Controller::Of(engine());
    Object* templates = c ? c->blocksOri.get() : nullptr;
    Object* stone = templates ? templates->child(Index(Kind::Stone)) : nullptr;
    if (stone) {
      engine().Instantiate(*stone, Vec3{mid.x, mid.y, 0}, c->blocksCreated.get())->SetActive(true);
    }
  }
}
