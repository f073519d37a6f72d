#include "world/chicken.h"

#include <cmath>

#include "core/controller.h"
#include "core/kinds.h"
#include "core/load_limits.h"
#include "platform/objects/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/animator.h"

void Chicken::Awake() {
  rb = object().GetComponent<Rigidbody>();
  anim = object().GetComponent<Animator>();
  StartRoutine(RunAndChangeDirection(engine().random().Range(0.8f, 1.5f)));
  StartRoutine(EnumDropEgg());
}

bool Chicken::InWorld(Vec2 p) {
  return CreatureInWorld(p.x, p.y);
}

void Chicken::Update() {
  if (!InWorld(object().positionXY())) {
    if (!object().destroyPending()) engine().Destroy(&object());
    return;
  }
  // Walking at its speed; standing, at rest sideways. The chicken is frictionless (a floor's
  // friction would take speed off its walk in every physics step), so it holds its own speed.
  Rigidbody* body = rb.get();
  if (!body) return;
  const float vx = go ? kWalkSpeed * static_cast<float>(dir) : 0.0f;
  if (body->velocity().x != vx) body->SetVelocity({vx, body->velocity().y});
}

// One routine for the chicken's life: each phase's wait, then the change, then (a frame later)
// the next phase.
Routine Chicken::RunAndChangeDirection(float waitTime) {
  while (true) {
    co_await Wait{waitTime};
    if (go) {
      go = false;
      if (Animator* a = anim.get()) a->SetTrigger("stay");
      const float stand = engine().random().Range(2.0f, 5.0f);
      co_await Wait{stand};
    } else {
      go = true;
      if (Animator* a = anim.get()) a->SetTrigger("walk");
      dir = engine().random().Range(0, 2) * 2 - 1;
      // The art faces left at a positive horizontal scale.
      const Vec3 s = object().localScale();
      object().SetLocalScale({std::fabs(s.x) * static_cast<float>(-dir), s.y, s.z});
      const float walk = engine().random().Range(0.5f, 1.8f);
      co_await Wait{walk};
    }
    waitTime = 0;
  }
}

Routine Chicken::EnumDropEgg() {
  while (true) {
    const int32_t seconds = engine().random().Range(30, 50);
    co_await Wait{static_cast<double>(seconds)};
    if (engine().random().Range(0, 2) == 0) DropEgg();
  }
}

void Chicken::DropEgg() {
  Controller* c = Controller::Of(engine());
  Object* items = c ? c->itemsOri.get() : nullptr;
  Object* egg = items ? items->child(Index(Kind::Egg)) : nullptr;
  if (!egg) return;
  engine().Instantiate(*egg, object().position())->SetActive(true);
}
