#include "player/jump_button.h"

#include "core/controller.h"
#include "platform/engine.h"
#include "player/player.h"

void JumpButton::OnPointerDown(const PointerEvent&) {
  Controller* c = Controller::Of(engine());
  Object* p = c ? c->player.get() : nullptr;
  if (auto* player = p ? p->GetComponent<Player>() : nullptr) player->Jump();
}
