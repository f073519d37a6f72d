/*
 * Keeps a component's motion settings and its live Box2D body in step. Setters store the value in
 * the component first and then pass it to the body if there is one, so a setting made without a
 * body is kept. Velocity, spin and current mass are read from the body while it exists, otherwise
 * from the stored fields. Calls that set the body moving or wake it first bring a parked body back
 * through Physics, which also adds, removes and teleports bodies as the object's state changes.
 */
#include "platform/physics/rigidbody.h"

#include <box2d/box2d.h>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"
#include "platform/render/render_world.h"

using physics_internal::kDegToRad;

// Both velocities go through the getters because the other's stored fields can lag behind its live
// body.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      type_(other.type_),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()),
      gravityScale_(other.gravityScale_),
      fixedRotation_(other.fixedRotation_),
      mass_(other.mass_),
      linearDamping_(other.linearDamping_),
      angularDamping_(other.angularDamping_),
      sleepingAllowed_(other.sleepingAllowed_),
      parkedWhileAsleep_(other.parkedWhileAsleep_) {}

void Rigidbody::SetBodyType(BodyType type) {
  if (type_ == type) return;
  type_ = type;
  // ChangeBodyType receives only this component, so type_ has to be set before the call.
  if (body_) engine().physics().ChangeBodyType(*this);
}

Vec2 Rigidbody::velocity() const {
  if (!body_) return velocity_;
  const b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody::SetVelocity(Vec2 velocity) {
  velocity_ = velocity;
  // Must precede the body_ check: a parked body has a null body_, and the velocity would not reach
  // it.
  if (parked_) engine().physics().UnparkBody(*this);
  if (!body_) return;
  // Box2D's velocity setter wakes a body only for a non-zero value; this wakes it for zero too.
  body_->SetAwake(true);
  body_->SetLinearVelocity({velocity.x, velocity.y});
}

float Rigidbody::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() / kDegToRad : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  if (parked_) engine().physics().UnparkBody(*this);
  if (!body_) return;
  body_->SetAwake(true);
  body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody::AddForce(Vec2 force, ForceMode mode) {
  if (parked_) engine().physics().UnparkBody(*this);
  if (!body_) return;
  if (mode == ForceMode::Impulse) {
    body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
  } else {
    body_->ApplyForceToCenter({force.x, force.y}, true);
  }
}

void Rigidbody::SetGravityScale(float scale) {
  gravityScale_ = scale;
  if (body_) body_->SetGravityScale(scale);
}

void Rigidbody::SetFixedRotation(bool fixed) {
  fixedRotation_ = fixed;
  if (!body_) return;
  body_->SetFixedRotation(fixed);
  // Box2D recomputes the mass from the fixtures when fixed rotation changes, which would lose a
  // mass set by SetMass.
  engine().physics().ApplyMass(*this);
}

void Rigidbody::SetMass(float mass) {
  mass_ = mass;
  if (body_) engine().physics().ApplyMass(*this);
}

float Rigidbody::currentMass() const {
  return body_ ? body_->GetMass() : mass_;
}

void Rigidbody::SetLinearDamping(float damping) {
  linearDamping_ = damping;
  if (body_) body_->SetLinearDamping(damping);
}

void Rigidbody::SetAngularDamping(float damping) {
  angularDamping_ = damping;
  if (body_) body_->SetAngularDamping(damping);
}

void Rigidbody::SetSleepingAllowed(bool allowed) {
  sleepingAllowed_ = allowed;
  if (body_) body_->SetSleepingAllowed(allowed);
}

bool Rigidbody::isAwake() const {
  return body_ && body_->IsAwake();
}

void Rigidbody::WakeUp() {
  if (parked_) engine().physics().UnparkBody(*this);
  if (body_) body_->SetAwake(true);
}

void Rigidbody::OnEnable() {
  engine().physics().AddBody(*this);
  // Sprites already filed as still must now be checked every frame: physics moves them silently.
  engine().renderWorld().Reclassify(object());
}

void Rigidbody::OnDisable() {
  engine().physics().RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  engine().physics().RemoveBody(*this);
}

void Rigidbody::OnTransformChanged() {
  // A parked body has no body_, but its static colliders must still follow the object.
  if (body_ || parked_) engine().physics().TeleportBody(*this);
}
