// Bare Box2D baselines for the benchmarks: static boxes on chunk bodies, queried with Box2D alone
// (bench/physics_bench.cpp), and a copy of the game's Box2D world stepped alone
// (bench/hitch_bench.cpp).
#include <box2d/box2d.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"

using namespace physics_internal;

struct BareBox2DWorld::Impl {
  b2World world{b2Vec2(0, 0)};
  std::unordered_map<int64_t, b2Body*> chunks;
  // Kept between queries so its capacity is reused; mutable because the const PointQuery fills it.
  mutable std::vector<b2Fixture*> hits;
};

BareBox2DWorld::BareBox2DWorld() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
BareBox2DWorld::~BareBox2DWorld() = default;

void BareBox2DWorld::AddStaticBox(Vec2 center, Vec2 size) {
  // For a new chunk operator[] inserts a null pointer, and the reference lets the body created
  // below land in the map. A default b2BodyDef makes a static body at the origin with no rotation,
  // so the box's world centre can serve directly as its local centre.
  b2Body*& body = impl_->chunks[ChunkKey(center)];
  if (!body) {
    b2BodyDef def;
    body = impl_->world.CreateBody(&def);
  }
  b2PolygonShape box;
  // SetAsBox takes half extents: a box 1.6 wide is passed as 0.8.
  box.SetAsBox(size.x * 0.5f, size.y * 0.5f, B2(center), 0);
  body->CreateFixture(&box, 0);
}

size_t BareBox2DWorld::PointQuery(Vec2 p) const {
  struct Callback final : b2QueryCallback {
    b2Vec2 p;
    std::vector<b2Fixture*>* hits = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      // QueryAABB reports candidates by their enlarged broad-phase boxes, so a fixture near the
      // point can turn up without containing it; the exact test drops those. Returning true keeps
      // the query going.
      if (f->TestPoint(p)) hits->push_back(f);
      return true;
    }
  } cb;
  impl_->hits.clear();
  cb.p = B2(p);
  cb.hits = &impl_->hits;
  b2AABB aabb;
  aabb.lowerBound = aabb.upperBound = cb.p;
  impl_->world.QueryAABB(&cb, aabb);
  return impl_->hits.size();
}

size_t BareBox2DWorld::bodyCount() const {
  return static_cast<size_t>(impl_->world.GetBodyCount());
}

struct BareBox2DCopy::Impl {
  b2World world{b2Vec2(0, 0)};
  // Created by the first AddStaticBox, so until then the copy has as many bodies as its source.
  b2Body* added = nullptr;
};

BareBox2DCopy::BareBox2DCopy(const Physics& physics) : impl_(std::make_unique<Impl>()) {
  const b2World& from = *physics.impl_->world;
  b2World& to = impl_->world;
  to.SetGravity(from.GetGravity());
  to.SetAllowSleeping(from.GetAllowSleeping());
  to.SetContinuousPhysics(from.GetContinuousPhysics());
  to.SetSubStepping(from.GetSubStepping());
  to.SetWarmStarting(from.GetWarmStarting());
  // Box2D keeps its lists newest first: copied oldest first, the copy has the same order.
  std::vector<const b2Body*> bodies;
  for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
  for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
    const b2Body* b = *it;
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    def.linearVelocity = b->GetLinearVelocity();
    def.angularVelocity = b->GetAngularVelocity();
    def.linearDamping = b->GetLinearDamping();
    def.angularDamping = b->GetAngularDamping();
    def.allowSleep = b->IsSleepingAllowed();
    def.awake = b->IsAwake();
    def.fixedRotation = b->IsFixedRotation();
    def.bullet = b->IsBullet();
    def.enabled = b->IsEnabled();
    def.gravityScale = b->GetGravityScale();
    b2Body* copy = to.CreateBody(&def);
    std::vector<const b2Fixture*> fixtures;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
    for (auto f = fixtures.rbegin(); f != fixtures.rend(); ++f) {
      b2FixtureDef fd;
      // CreateFixture clones the shape, so the copy does not depend on the source world's fixture
      // afterwards.
      fd.shape = (*f)->GetShape();
      fd.friction = (*f)->GetFriction();
      fd.restitution = (*f)->GetRestitution();
      fd.restitutionThreshold = (*f)->GetRestitutionThreshold();
      fd.density = (*f)->GetDensity();
      fd.isSensor = (*f)->IsSensor();
      fd.filter = (*f)->GetFilterData();
      copy->CreateFixture(&fd);
    }
    // CreateFixture recomputes a body's mass from its densities, which would lose a mass set
    // directly on the source body. The source's mass data therefore goes in last, after every
    // fixture. Only dynamic bodies carry mass.
    if (def.type == b2_dynamicBody) {
      b2MassData md;
      b->GetMassData(&md);
      copy->SetMassData(&md);
    }
  }
}

BareBox2DCopy::~BareBox2DCopy() = default;

void BareBox2DCopy::Step(float dt) {
  impl_->world.Step(dt, Physics::kVelocityIterations, Physics::kPositionIterations);
}

void BareBox2DCopy::AddStaticBox(Vec2 center, Vec2 size) {
  // Later boxes share this body, so adding a hundred boxes raises bodyCount by one.
  if (!impl_->added) {
    b2BodyDef def;
    impl_->added = impl_->world.CreateBody(&def);
  }
  b2PolygonShape box;
  box.SetAsBox(size.x * 0.5f, size.y * 0.5f, B2(center), 0);
  impl_->added->CreateFixture(&box, 0);
}

size_t BareBox2DCopy::bodyCount() const {
  return static_cast<size_t>(impl_->world.GetBodyCount());
}

// Static bodies are filtered out by type, since Box2D creates them with the awake flag set by
// default and they would otherwise inflate the count.
size_t BareBox2DCopy::awakeBodyCount() const {
  size_t n = 0;
  for (const b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext())
    n += b->GetType() != b2_staticBody && b->IsAwake() ? 1 : 0;
  return n;
}
