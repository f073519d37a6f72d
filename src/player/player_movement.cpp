// Walking, jumping and facing, and the per-frame steps that turn input into the body's velocity,
// the figure's animation and its footsteps.
#include <algorithm>
#include <cmath>

#include "core/controller.h"
#include "core/kinds.h"
#include "core/layout.h"
#include "inventory/inventory.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/objects/input.h"
#include "platform/objects/require.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/animator.h"
#include "player/player.h"

namespace {

constexpr float kStickThreshold = 0.4f;
constexpr float kAnimSpeed = 1.5f;  // vertical speed that counts as rising or falling
constexpr float kGlide = 1.1f;      // the glide's speed divides by this every 1/60 s

bool AtRest(Vec2 j) {
  return j.x > -kStickThreshold && j.x < kStickThreshold && j.y > -kStickThreshold &&
         j.y < kStickThreshold;
}

}  // namespace

Controller* Player::controller() const {
  return Controller::Of(engine());
}

Rigidbody* Player::body() const {
  return object().GetComponent<Rigidbody>();
}

void Player::SetTrigger(const char* name) {
  if (auto* anim = object().GetComponent<Animator>()) anim->SetTrigger(name);
}

void Player::GoRight() {
  if (right || sleep) return;
  move = true;
  left = false;
  right = true;
  if (Object* holder = object().child(layout::figure::kHealthBar)) holder->SetLocalScale({1, 1, 0});
  const Vec3 s = object().localScale();
  object().SetLocalScale({std::fabs(s.x), s.y, 0});
  canMoveAnim = true;
}

void Player::GoLeft() {
  if (left || sleep) return;
  right = false;
  move = true;
  left = true;
  if (Object* holder = object().child(layout::figure::kHealthBar))
    holder->SetLocalScale({-1, 1, 0});
  const Vec3 s = object().localScale();
  object().SetLocalScale({-std::fabs(s.x), s.y, 0});
  canMoveAnim = true;
}

void Player::StopGo(const std::string& side) {
  if (sleep) return;
  if ((side == "right" && !left) || (side == "left" && !right) || side == "both") {
    move = left = right = false;
    canStayAnim = true;
  }
}

void Player::Jump() {
  const Vec3 p = object().position();
  bool canJump = false;
  // The figure passes through creatures: one under its feet is nothing to jump off.
  constexpr int kGround = Physics::kDefaultMask & ~(1 << kinds::kCreatureLayer);
  for (const Collider* c :
       engine().physics().BoxCast({p.x, p.y - 1.65f}, {0.5f, 0.1f}, 0, {0, 0}, 0, kGround)) {
    if (c->gameObject()->tag == "block" && !c->isTrigger()) {
      canJump = true;
      break;
    }
  }
  if (!canJump || sleep) return;
  canStayAnim = true;
  if (Rigidbody* b = body()) b->SetVelocity({b->velocity().x, kJumpSpeed});
}

void Player::Update() {
  Controller* c = controller();
  const Input& in = engine().input();

  // While paused, presses and pushes do nothing and are not kept for later; letting go still
  // counts, so nothing walks on by itself after the pause.
  const bool paused = c && c->Paused();

  // 1. The joystick starts walking while the long inventory page is closed; only a mostly
  // horizontal push counts.
  const Vec2 j = in.joystick();
  const bool pageShown = c && c->longInventory && c->longInventory->activeInHierarchy();
  if (!paused && !pageShown && std::fabs(j.x) > std::fabs(j.y)) {
    if (j.x > kStickThreshold) {
      GoRight();
    } else if (j.x < -kStickThreshold) {
      GoLeft();
    }
  }
  // 2. Letting go of the joystick stops the figure: when it comes back to rest, not in every
  // frame it rests, so a held arrow key keeps walking.
  if (AtRest(j) && !AtRest(previousJoystick_) && move) StopGo("both");
  previousJoystick_ = j;

  // 3. Keys, while the game goes on.
  if (!(c && c->state().globalFinish)) {
    const bool live = !paused;
    // A and D walk as the arrows do, W jumps as Up and Space do. A side stops when its last
    // held key goes up, so letting go of A while Left is held walks on.
    auto down = [&in](Key a, Key b) { return in.GetKeyDown(a) || in.GetKeyDown(b); };
    auto lifted = [&in](Key a, Key b) {
      return (in.GetKeyUp(a) || in.GetKeyUp(b)) && !in.GetKey(a) && !in.GetKey(b);
    };
    if (live && down(Key::Left, Key::A)) GoLeft();
    if (lifted(Key::Left, Key::A)) StopGo("left");
    if (live && down(Key::Right, Key::D)) GoRight();
    if (lifted(Key::Right, Key::D)) StopGo("right");
    if (live && (down(Key::Up, Key::W) || in.GetKeyDown(Key::Space))) Jump();
    if (live && in.gamepadSouthDown()) Jump();  // a gamepad's south button jumps like the up key
    if (live && in.GetKeyDown(Key::Q)) {
      if (auto* inv = object().GetComponent<Inventory>()) inv->DropItem();
    }
  }

  // 4. World bounds.
  const Vec3 p = object().position();
  const Vec3 bounded{std::clamp(p.x, -kWorldBound, kWorldBound),
                     std::clamp(p.y, -kWorldBound, kWorldBound), 0};
  if (bounded.x != p.x || bounded.y != p.y || bounded.z != p.z) object().SetPosition(bounded);

  // 5. Horizontal velocity; the vertical one is left to gravity, jumps and ladders. While thrown,
  // the figure glides as if it did not walk, so the throw carries it away.
  Rigidbody* b = body();
  const Vec2 v = b ? b->velocity() : Vec2{};
  if (b && move && !Thrown()) {
    if (right) {
      b->SetVelocity({kWalkSpeed, v.y});
    } else if (left) {
      b->SetVelocity({-kWalkSpeed, v.y});
    }
  } else if (b && v.x != 0) {
    // The glide loses a tenth of its speed each sixtieth of a second, whatever the frame rate
    // (exactly v.x / 1.1 for a frame of 1/60 s).
    b->SetVelocity({minusJump ? v.x / std::pow(kGlide, engine().deltaTime() * 60) : 0, v.y});
  }

  // 6. Animation: one trigger per change of state.
  if (grounded) {
    if (move && canMoveAnim) {
      SetTrigger("run");
      canMoveAnim = false;
    }
    if (!move && canStayAnim) {
      SetTrigger("stay");
      canMoveAnim = true;
      canStayAnim = false;
    }
  } else if (v.y > kAnimSpeed) {
    if (canJump1Anim) {
      SetTrigger("jump1");
      canJump1Anim = false;
      canMoveAnim = canStayAnim = true;
    }
  } else if (v.y < -kAnimSpeed && canJump2Anim) {
    SetTrigger("jump2");
    canJump2Anim = false;
    canMoveAnim = canStayAnim = true;
  }

  // 7. Footsteps while walking on blocks; none while paused.
  AudioSource* steps = object().GetComponentAt<AudioSource>(Index(FigureSource::Footsteps));
  if (!REQUIRE(steps)) return;
  if (move && !paused && c && c->state().globalSound) {
    if (!steps->isPlaying() && grounded) {
      steps->Play();
      return;
    }
    if (groundedCounter > 0) return;
  }
  if (steps->isPlaying()) steps->Stop();
}
