/*
 * Holds a collider's settings and forwards changes to Physics, which does the work on the Box2D
 * side. OnEnable registers the collider, OnDisable or OnDestroy removes it, and live_ marks the
 * span between. Setters store the value first and call Physics only while live_ is set, so
 * changing a disabled collider just updates its fields.
 */
#include "platform/physics/collider.h"

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/rect_transform.h"

// The live fields keep their defaults; copying them would leave two colliders claiming one
// fixture.
Collider::Collider(const Collider& other)
    : Component(other),
      isTrigger_(other.isTrigger_),
      friction_(other.friction_),
      bounciness_(other.bounciness_),
      density_(other.density_),
      offset_(other.offset_) {}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  // A flag change leaves the placement as it was, so RefreshCollider, which rebuilds only on a
  // changed placement, would not do here.
  if (live_) engine().physics().RebuildCollider(*this);
}

void Collider::SetFriction(float friction) {
  friction_ = friction;
  if (live_) engine().physics().UpdateMaterial(*this);
}

void Collider::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  if (live_) engine().physics().UpdateMaterial(*this);
}

void Collider::SetDensity(float density) {
  density_ = density;
  if (live_) engine().physics().UpdateMaterial(*this);
}

void Collider::SetOffset(Vec2 offset) {
  offset_ = offset;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (live_) engine().physics().RefreshCollider(*this);
}

Object* Collision::gameObject() const {
  return collider ? collider->gameObject() : nullptr;
}

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject() ? object().GetComponentInParent<Rigidbody>() : nullptr;
}

bool Collider::isUi() const {
  return gameObject() && object().GetComponent<RectTransform>() != nullptr;
}

Rect Collider::Bounds() const {
  return gameObject() ? engine().physics().ColliderBounds(*this) : Rect{};
}

void Collider::OnEnable() {
  live_ = true;
  engine().physics().AddCollider(*this);
}

void Collider::OnDisable() {
  // The flag tells Physics whether the object is dying, in which case touched colliders hear their
  // end events, or is merely disabled or hidden, which ends contacts silently.
  engine().physics().RemoveCollider(*this, object().destroying());
  live_ = false;
}

void Collider::OnDestroy() {
  // After OnDisable there is nothing left to remove.
  if (!live_) return;
  engine().physics().RemoveCollider(*this);
  live_ = false;
}

void Collider::OnTransformChanged() {
  if (live_) engine().physics().RefreshCollider(*this);
}

BoxCollider::BoxCollider(Vec2 size, Vec2 offset) : size_(size) {
  // live_ is still false during construction, so this only stores the offset and does not reach
  // for the engine.
  SetOffset(offset);
}

void BoxCollider::SetSize(Vec2 size) {
  size_ = size;
  ShapeChanged();
}

Collider::LocalShape BoxCollider::localShape() const {
  LocalShape s;
  s.center = offset();
  s.size = size_;
  return s;
}

CircleCollider::CircleCollider(float radius, Vec2 offset) : radius_(radius) {
  SetOffset(offset);
}

void CircleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

Collider::LocalShape CircleCollider::localShape() const {
  LocalShape s;
  s.circle = true;
  s.center = offset();
  s.radius = radius_;
  return s;
}
