#include "world/leaves.h"

#include "core/controller.h"
#include "core/kinds.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/random.h"
#include "platform/objects/require.h"

void Leaves::Start() {
  if (engine().random().Range(0, kAppleOdds) == 1) StartRoutine(DropApple());
}

Routine Leaves::DropApple() {
  co_await Wait{engine().random().Range(kAppleMin, kAppleMax)};
  Object& leaves = object();
  // Leaves broken this frame have already yielded themselves.
  if (leaves.destroyPending()) co_return;
  const Controller* c = Controller::Of(engine());
  Object* apple = c && c->itemsOri ? c->itemsOri->child(Index(Kind::Apple)) : nullptr;
  if (REQUIRE(apple)) {
    // A loose item, not part of the world container: it is not saved.
    engine().Instantiate(*apple, leaves.position())->SetActive(true);
  }
  engine().Destroy(&leaves);
}
