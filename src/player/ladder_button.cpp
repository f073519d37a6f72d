/*
 * Pointer events only set a flag; Update combines it with the keys and drives the figure's body
 * each frame.
 */
#include "player/ladder_button.h"

#include "core/controller.h"
#include "platform/objects/engine.h"
#include "platform/objects/input.h"
#include "platform/objects/require.h"
#include "platform/physics/rigidbody.h"
#include "player/player.h"

void LadderButton::OnPointerDown(const PointerEvent&) {
  canGo = true;
}
void LadderButton::OnPointerUp(const PointerEvent&) {
  canGo = false;
}

void LadderButton::Update() {
  // The up key (or W) held climbs like the button held.
  const Input& in = engine().input();
  if (!canGo && !in.GetKey(Key::Up) && !in.GetKey(Key::W)) return;
  Controller* c = Controller::Of(engine());
  // The flag survives a pause, so a button still held resumes climbing afterwards.
  if (c && c->Paused()) return;
  Object* p = c ? c->player.get() : nullptr;
  auto* player = p ? p->GetComponent<Player>() : nullptr;
  auto* body = p ? p->GetComponent<Rigidbody>() : nullptr;
  // Replaces only the vertical speed, so the figure keeps its sideways motion while climbing.
  if (REQUIRE(player && body) && player->ladderCol)
    body->SetVelocity({body->velocity().x, kClimbSpeed});
}
