#include "world/piston.h"

#include "platform/objects/object.h"

void Piston::ChangeSprite() {
  if (Object* head = object().child(0)) head->SetLocalPosition({0, kRaise, 0});
  // Each bounce brings its own reset, so a quick second bounce does not hold the head up longer.
  StartRoutine(WaitAndResetSprite());
}

Routine Piston::WaitAndResetSprite() {
  co_await Wait{kResetAfter};
  if (Object* head = object().child(0)) head->SetLocalPosition({0, 0, 0});
}
