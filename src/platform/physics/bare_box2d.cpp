// The bare Box2D baseline for bench/physics_bench.cpp: static boxes on chunk bodies, queried with
// Box2D alone.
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
  mutable std::vector<b2Fixture*> hits;
};

BareBox2DWorld::BareBox2DWorld() : impl_(std::make_unique<Impl>()) {}

BareBox2DWorld::~BareBox2DWorld() = default;

void BareBox2DWorld::AddStaticBox(Vec2 center, Vec2 size) {
  b2Body*& body = impl_->chunks[ChunkKey(center)];
  if (!body) {
    b2BodyDef def;
    body = impl_->world.CreateBody(&def);
  }
  b2PolygonShape box;
  box.SetAsBox(size.x * 0.5f, size.y * 0.5f, B2(center), 0);
  body->CreateFixture(&box, 0);
}

size_t BareBox2DWorld::PointQuery(Vec2 p) const {
  struct Callback final : b2QueryCallback {
    b2Vec2 p;
    std::vector<b2Fixture*>* hits = nullptr;
    bool ReportFixture(b2Fixture* f) override {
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
