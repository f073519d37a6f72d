#include "player/player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/controller.h"
#include "core/layout.h"
#include "platform/objects/engine.h"
#include "platform/objects/require.h"
#include "platform/physics/rigidbody.h"

Player* Player::Of(const Controller& c) {
  const Object* p = c.player.get();
  return p ? p->GetComponent<Player>() : nullptr;
}

void Player::CalculateHealth() {
  Object* holder = object().child(layout::figure::kHealthBar);
  if (!REQUIRE(holder)) return;
  holder->SetLocalScale({object().localScale().x > 0 ? 1.0f : -1.0f, 1, 0});
  if (Object* bar = holder->child(layout::figure::kHealthBarFill))
    bar->SetLocalScale({health / 100, bar->localScale().y, 0});
}

void Player::AddHealth(float plus) {
  health = std::min(health + plus, 100.0f);
  CalculateHealth();
}

void Player::RemapReferences(const RefMap& map) {
  joy = map.Map(joy);
  chestCol = map.Map(chestCol);
  craftingCol = map.Map(craftingCol);
  furnaceCol = map.Map(furnaceCol);
  bedCol = map.Map(bedCol);
  ladderCol = map.Map(ladderCol);
}

void Player::Awake() {
  StartRoutine(HealthDrain());
}

// Hunger: one point every 15 s of game time, for as long as the figure is shown (hiding it ends
// its routines for good).
Routine Player::HealthDrain() {
  while (true) {
    co_await Wait{15};
    MinusHealth(1);
    CalculateHealth();
  }
}

void Player::MinusHealth(float minus) {
  health -= minus;
  CalculateHealth();
  if (health <= 0) {
    if (Controller* c = controller()) c->GameEnd();
  }
}

void Player::MinusHealthWithJump(float minus, float jumpVelocity, const Object& from) {
  MinusHealth(minus);
  Controller* c = controller();
  if (c && c->state().globalSound) {
    // One of the two hurt cries.
    const Sound cry = engine().random().Range(0, 2) == 0 ? Sound::Hurt1 : Sound::Hurt2;
    c->PlaySound(object(), FigureSource::Hurt, cry);
  }
  // Thrown away from the source of the damage; the upward part is weaker than the sideways one.
  const Vec3 delta = from.position() - object().position();
  const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  const Vec2 d = distance > 0.00001f ? Vec2{delta.x / distance, delta.y / distance} : Vec2{};
  if (Rigidbody* b = body()) {
    // The throw wins over the walk: sideways it starts from a standstill, and the walk waits
    // until it is over.
    if (move) b->SetVelocity({0, b->velocity().y});
    b->AddForce({-d.x * jumpVelocity, -0.75f * d.y * jumpVelocity}, ForceMode::Force);
  }
  thrownUntil_ = engine().time() + kThrowTime;
}

bool Player::Thrown() const {
  return engine().time() < thrownUntil_;
}
