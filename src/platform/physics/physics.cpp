// Physics: construction, the fixed step (simulate, write poses back, dispatch the contact events,
// park what fell asleep), gravity, collision filtering between layers and the figures. Its state
// is Physics::Impl (physics_impl.h); bodies and colliders are in physics_bodies.cpp, contact events
// in physics_contacts.cpp, queries in physics_queries.cpp.
#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/rigidbody.h"

using namespace physics_internal;

Physics::Physics(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(engine)) {}

Physics::~Physics() = default;

Vec2 Physics::gravity() const {
  return V2(impl_->world->GetGravity());
}

void Physics::SetGravity(Vec2 gravity) {
  impl_->world->SetGravity(B2(gravity));
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  Impl& m = *impl_;
  const size_t a = CategoryRow(layerA), b = CategoryRow(layerB);
  const auto bitA = static_cast<uint16>(1u << a), bitB = static_cast<uint16>(1u << b);
  if (ignore) {
    m.collidesWith[a] = static_cast<uint16>(m.collidesWith[a] & ~bitB);
    m.collidesWith[b] = static_cast<uint16>(m.collidesWith[b] & ~bitA);
  } else {
    m.collidesWith[a] = static_cast<uint16>(m.collidesWith[a] | bitB);
    m.collidesWith[b] = static_cast<uint16>(m.collidesWith[b] | bitA);
  }
  // Fixtures that exist take the new rows; Box2D drops or finds their contacts in the next step.
  for (b2Body* body = m.world->GetBodyList(); body; body = body->GetNext()) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      b2Filter filter = f->GetFilterData();
      const uint16 mask = m.collidesWith[CategoryRowOfBits(filter.categoryBits)];
      if (filter.maskBits == mask) continue;
      filter.maskBits = mask;
      f->SetFilterData(filter);
    }
  }
}

bool Physics::LayersCollide(int layerA, int layerB) const {
  return (impl_->collidesWith[CategoryRow(layerA)] & CategoryBits(layerB)) != 0;
}

void Physics::FixedStep(float dt) {
  Impl& m = *impl_;
  if (dt <= 0) return;
  m.UnparkPending();
  m.staticSinceStep = 0;
  m.world->Step(dt, kVelocityIterations, kPositionIterations);
  // Rebuilt pairs that did not touch again in this step have ended.
  while (!m.lost.empty()) {
    const Impl::Lost l = m.lost.front();
    m.lost.erase(m.lost.begin());
    m.Leave(l.a, l.b, l.in, &m.events);
  }
  for (Rigidbody* rb : m.bodies) {
    b2Body* b = rb->body_;
    if (b->GetType() == b2_staticBody) continue;
    // A sleeping body does not move: its pose was written in the step it fell asleep.
    const bool awake = b->IsAwake();
    if (!awake && !rb->poseAwake_) continue;
    rb->poseAwake_ = awake;
    if (!awake && rb->parkedWhileAsleep_ && b->GetType() == b2_dynamicBody)
      m.toPark.emplace_back(rb);
    const float angle = b->GetAngle();
    const float degrees = angle == rb->syncedRad_ ? rb->syncedDeg_ : angle / kDegToRad;
    rb->syncedRad_ = angle;
    rb->syncedDeg_ = degrees;
    rb->object().SetPoseFromPhysics(V2(b->GetPosition()), degrees);
  }
  // A trigger contact continues while one of its pairs has an awake body: pairs of sleeping bodies
  // (and of parked ones, which Box2D no longer sees) send nothing. In slot order, as always.
  m.staying.clear();
  for (const Impl::Touch& t : m.touching) {
    if (!t.trigger) continue;
    const b2Body* a = t.contact->GetFixtureA()->GetBody();
    const b2Body* b = t.contact->GetFixtureB()->GetBody();
    const bool awake = (a->IsAwake() && a->GetType() != b2_staticBody) ||
                       (b->IsAwake() && b->GetType() != b2_staticBody);
    if (!awake) continue;
    for (uint8_t k = 0; k < t.in.count; ++k) m.staying.push_back(t.in.group[k]);
  }
  std::sort(m.staying.begin(), m.staying.end());
  m.staying.erase(std::unique(m.staying.begin(), m.staying.end()), m.staying.end());
  for (const uint32_t slot : m.staying) {
    const Impl::Group& g = m.groups[slot];
    if (g.pairs == 0) continue;
    const Collider* own = g.own.get();
    const Collider* other = g.other.get();
    if (own && other) {
      m.events.push_back({Impl::Kind::Stay, true, g.hearer, g.own, g.other, own->serial_,
                          other->serial_, slot, g.generation});
    }
  }
  m.Dispatch();
  // Bodies met by moving ones this step come back; those that fell asleep (and were not woken by
  // a handler) leave the simulation.
  m.UnparkPending();
  const std::vector<Ref<Rigidbody>> resting = std::exchange(m.toPark, {});
  m.parkingMany = true;
  bool parked = false;
  for (const Ref<Rigidbody>& r : resting) {
    Rigidbody* rb = r.get();
    if (rb && rb->body_ && !rb->body_->IsAwake() && rb->isActiveAndEnabled()) {
      m.Park(*rb);
      parked = true;
    }
  }
  m.parkingMany = false;
  if (parked) std::erase_if(m.bodies, [](const Rigidbody* rb) { return rb->body_ == nullptr; });
}

// ---------------------------------------------------------------- figures

size_t Physics::bodyCount() const {
  return static_cast<size_t>(impl_->world->GetBodyCount());
}
size_t Physics::chunkCount() const {
  return impl_->chunks.size();
}
size_t Physics::fixtureCount() const {
  return impl_->fixtures;
}
size_t Physics::uiColliderCount() const {
  return impl_->uiColliders.size();
}
size_t Physics::touchingPairCount() const {
  return impl_->touching.size();
}
