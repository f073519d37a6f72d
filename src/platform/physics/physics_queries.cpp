// Queries: colliders at a point (UI hit boxes first), overlapping a box, a circle or an area, and
// met by a moving box, with the Box2D query callbacks that test each fixture found.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"
#include "platform/ui/rect_transform.h"

using namespace physics_internal;

namespace {
// Below this a query shape is taken as flat (a segment) or as a point.
constexpr float kFlat = 1e-6f;

// The shared filter of the queries: a UI hit box or a fixture counts only while its collider is
// active and enabled and its object's layer is in the mask.
bool Accepts(const Collider& c, int layerMask) {
  return c.isActiveAndEnabled() && Physics::LayerInMask(c.object().layer, layerMask);
}

// Draw order key of a UI object: the root's creation order, then the sibling index at each level.
std::vector<uint64_t> DrawKey(const Object* o) {
  // Collected from the object up to its root, then reversed so the root compares first. A
  // grandchild at index 0 under a child at index 2 of the root created 7th gets {7, 2, 0}. Vectors
  // compare element by element and a longer one beats its own prefix, so a child ranks above its
  // parent {7, 2}.
  std::vector<uint64_t> key;
  for (; o->parent(); o = o->parent()) key.push_back(static_cast<uint64_t>(o->SiblingIndex()));
  key.push_back(o->creationOrder());
  std::reverse(key.begin(), key.end());
  return key;
}

// A query shape: a point, a segment or a box, at a transform.
struct QueryShape {
  enum class Kind { Point, Edge, Box, Circle } kind = Kind::Point;
  b2PolygonShape box;
  b2EdgeShape edge;
  b2CircleShape circle;
  b2Transform xf;

  const b2Shape* shape() const {
    switch (kind) {
      case Kind::Edge:
        return &edge;
      case Kind::Box:
        return &box;
      case Kind::Circle:
        return &circle;
      case Kind::Point:
        break;
    }
    // A point has no Box2D shape, so callers must not pass one to Overlaps, which dereferences the
    // result. RunOverlap sends points to PointCallback, and BoxCast's minimum extents rule them
    // out.
    return nullptr;
  }
  b2AABB Aabb() const {
    b2AABB aabb;
    if (const b2Shape* s = shape()) {
      s->ComputeAABB(&aabb, xf, 0);
    } else {
      aabb.lowerBound = aabb.upperBound = xf.p;
    }
    return aabb;
  }
};

// Half extents may come in negative; only their size matters. With (2, 0) the box has no area and
// becomes the segment from (-2, 0) to (2, 0), turned by the angle; with both below kFlat it
// becomes a point. The radii are zeroed because ComputeAABB would otherwise widen the search box
// by the collision skin.
QueryShape MakeBox(Vec2 center, Vec2 half, float angleRad) {
  QueryShape q;
  q.xf.Set(B2(center), angleRad);
  half = {std::fabs(half.x), std::fabs(half.y)};
  if (half.x < kFlat && half.y < kFlat) {
    q.kind = QueryShape::Kind::Point;
  } else if (half.x < kFlat || half.y < kFlat) {
    q.kind = QueryShape::Kind::Edge;
    const b2Vec2 e = half.x >= half.y ? b2Vec2(half.x, 0) : b2Vec2(0, half.y);
    q.edge.SetTwoSided(-e, e);
    q.edge.m_radius = 0;
  } else {
    q.kind = QueryShape::Kind::Box;
    q.box.SetAsBox(half.x, half.y);
    q.box.m_radius = 0;
  }
  return q;
}

QueryShape MakeCircle(Vec2 center, float radius) {
  QueryShape q;
  q.xf.Set(B2(center), 0);
  radius = std::fabs(radius);
  // A smaller radius leaves the default kind, a point at the center.
  if (radius >= kFlat) {
    q.kind = QueryShape::Kind::Circle;
    q.circle.m_p.SetZero();
    q.circle.m_radius = radius;
  }
  return q;
}

// A shape's true extent around its core: a circle's radius, nothing for the rest. Box2D keeps a
// collision skin (b2_polygonRadius) around polygons and edges, so that bodies rest a hair apart;
// a query that counted it would find a block whose edge is 0.01 beyond the query shape.
float TrueRadius(const b2Shape& s) {
  return s.GetType() == b2Shape::e_circle ? s.m_radius : 0.0f;
}

// Whether the query shape meets the fixture's true extent (b2TestOverlap, without the skin).
bool Overlaps(const QueryShape& q, const b2Fixture& f) {
  b2DistanceInput in;
  in.proxyA.Set(q.shape(), 0);
  in.proxyB.Set(f.GetShape(), 0);
  // Set copies each shape's radius with the skin in it, so the true radii have to be put in after
  // it.
  in.proxyA.m_radius = TrueRadius(*q.shape());
  in.proxyB.m_radius = TrueRadius(*f.GetShape());
  in.transformA = q.xf;
  in.transformB = f.GetBody()->GetTransform();
  in.useRadii = true;
  b2SimplexCache cache;
  // The cache is read as well as written: a count other than zero would make b2Distance start from
  // simplex vertices that were never stored.
  cache.count = 0;
  b2DistanceOutput out;
  b2Distance(&out, &cache, &in);
  // The distance is 0 once the shapes meet, so a core 0.8 away from a circle of radius 1 overlaps.
  // The small tolerance lets shapes that just touch count despite rounding.
  return out.distance < 10.0f * b2_epsilon;
}

struct PointCallback final : b2QueryCallback {
  b2Vec2 p;
  int mask = 0;
  std::vector<Collider*>* out = nullptr;
  bool ReportFixture(b2Fixture* f) override {
    if (!f->TestPoint(p)) return true;  // first: it reads only what Box2D already touched
    Collider* c = ColliderOf(f);
    if (c && Accepts(*c, mask)) out->push_back(c);
    // True asks Box2D for the next fixture; false would end the query at this one.
    return true;
  }
};

struct OverlapCallback final : b2QueryCallback {
  const QueryShape* query = nullptr;
  int mask = 0;
  std::vector<Collider*>* out = nullptr;
  bool ReportFixture(b2Fixture* f) override {
    Collider* c = ColliderOf(f);
    // The cheap filter goes first, so the distance is computed only for colliders that can be
    // reported.
    if (c && Accepts(*c, mask) && Overlaps(*query, *f)) out->push_back(c);
    return true;
  }
};

struct CastCallback final : b2QueryCallback {
  const QueryShape* query = nullptr;
  b2Vec2 translation;
  int mask = 0;
  std::vector<std::pair<float, Collider*>> hits;
  bool ReportFixture(b2Fixture* f) override {
    Collider* c = ColliderOf(f);
    if (!c || !Accepts(*c, mask)) return true;
    const b2Transform& xf = f->GetBody()->GetTransform();
    // A fixture met already at the start is a hit at fraction 0, settled by the exact overlap test
    // instead of the cast.
    if (Overlaps(*query, *f)) {
      hits.emplace_back(0.0f, c);
      return true;
    }
    b2ShapeCastInput in;
    // The query shape is B because it is the one that moves. The resulting lambda is the fraction
    // of the translation covered at the hit: 0.25 of a cast 10 long is 2.5 units.
    in.proxyA.Set(f->GetShape(), 0);
    in.proxyB.Set(query->shape(), 0);
    in.transformA = xf;
    in.transformB = query->xf;
    in.translationB = translation;
    b2ShapeCastOutput out;
    if (b2ShapeCast(&out, &in) && out.lambda >= 0 && out.lambda <= 1)
      hits.emplace_back(out.lambda, c);
    return true;
  }
};

// Appends to `out` in the order Box2D's tree reports the fixtures, which is no order of distance.
// The tree compares only bounding boxes; the callbacks do the exact test.
void RunOverlap(const b2World& world, const QueryShape& q, int layerMask,
                std::vector<Collider*>& out) {
  if (q.kind == QueryShape::Kind::Point) {
    PointCallback cb;
    cb.p = q.xf.p;
    cb.mask = layerMask;
    cb.out = &out;
    world.QueryAABB(&cb, q.Aabb());
    return;
  }
  OverlapCallback cb;
  cb.query = &q;
  cb.mask = layerMask;
  cb.out = &out;
  world.QueryAABB(&cb, q.Aabb());
}
}  // namespace

void Physics::PointQuery(Vec2 p, std::vector<Collider*>& out, int layerMask) const {
  const Impl& m = *impl_;
  // Earlier contents are lost, but a caller asking repeatedly can keep reusing the vector's
  // storage.
  out.clear();
  if (!m.uiColliders.empty()) {
    const Vec2 screen = engine_.WorldToScreen(p);
    for (Collider* c : m.uiColliders) {
      if (Accepts(*c, layerMask) && c->ui_->ScreenRect().Contains(screen)) out.push_back(c);
    }
    // Sorted before the world query, while `out` holds UI hits alone: the topmost comes first and
    // world colliders follow unsorted. Each key is built once, since making it walks up the
    // hierarchy.
    if (out.size() > 1) {
      std::vector<std::pair<std::vector<uint64_t>, Collider*>> keyed;
      keyed.reserve(out.size());
      for (Collider* c : out) keyed.emplace_back(DrawKey(c->gameObject()), c);
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
      for (size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].second;
    }
  }
  PointCallback cb;
  cb.p = B2(p);
  cb.mask = layerMask;
  cb.out = &out;
  b2AABB aabb;
  aabb.lowerBound = aabb.upperBound = cb.p;
  m.world->QueryAABB(&cb, aabb);
}

std::vector<Collider*> Physics::PointQuery(Vec2 p, int layerMask) const {
  std::vector<Collider*> out;
  PointQuery(p, out, layerMask);
  return out;
}

std::vector<Collider*> Physics::OverlapBox(Vec2 center, Vec2 size, float angleDeg,
                                           int layerMask) const {
  std::vector<Collider*> out;
  RunOverlap(*impl_->world, MakeBox(center, size * 0.5f, angleDeg * kDegToRad), layerMask, out);
  return out;
}

std::vector<Collider*> Physics::OverlapCircle(Vec2 center, float radius, int layerMask) const {
  std::vector<Collider*> out;
  RunOverlap(*impl_->world, MakeCircle(center, radius), layerMask, out);
  return out;
}

std::vector<Collider*> Physics::OverlapArea(Vec2 cornerA, Vec2 cornerB, int layerMask) const {
  std::vector<Collider*> out;
  const Vec2 center = (cornerA + cornerB) * 0.5f;
  // The corners may be any two opposite ones: (4, 1) and (0, 3) give the center (2, 2) and the
  // half extents (-2, 1), whose sign MakeBox drops.
  const Vec2 half = (cornerB - cornerA) * 0.5f;
  RunOverlap(*impl_->world, MakeBox(center, half, 0), layerMask, out);
  return out;
}

std::vector<Collider*> Physics::BoxCast(Vec2 center, Vec2 size, float angleDeg, Vec2 direction,
                                        float distance, int layerMask) const {
  const float length = direction.Length();
  // Written as negated comparisons so that a NaN length or distance also ends up here, as a plain
  // overlap at the start.
  if (!(length > kFlat) || !(distance > 0)) return OverlapBox(center, size, angleDeg, layerMask);
  distance = std::min(distance, kMaxCastDistance);
  // A flat or empty box is thickened to the minimum, so MakeBox yields a real box and never a
  // point, which the cast could not use.
  const Vec2 half{std::max(kMinExtent, std::fabs(size.x) * 0.5f),
                  std::max(kMinExtent, std::fabs(size.y) * 0.5f)};
  const QueryShape q = MakeBox(center, half, angleDeg * kDegToRad);
  CastCallback cb;
  cb.query = &q;
  cb.mask = layerMask;
  // The direction need not be normalized: (3, 4) has length 5, so a distance of 10 gives the
  // translation (6, 8).
  cb.translation = B2(direction * (distance / length));
  b2AABB start = q.Aabb();
  b2AABB end = start;
  end.lowerBound += cb.translation;
  end.upperBound += cb.translation;
  b2AABB swept;
  // Covers the whole path, and on a slanted cast also corners the box never passes; the shape cast
  // discards what lies there.
  swept.Combine(start, end);
  impl_->world->QueryAABB(&cb, swept);
  // Nearest first. Equal fractions, such as several overlaps at the start, stay in the order they
  // were found.
  std::stable_sort(cb.hits.begin(), cb.hits.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Collider*> out;
  out.reserve(cb.hits.size());
  for (const auto& h : cb.hits) out.push_back(h.second);
  return out;
}

Collider* Physics::PointQueryFirst(Vec2 p, int layerMask) const {
  const auto hits = PointQuery(p, layerMask);
  return hits.empty() ? nullptr : hits.front();
}

// With several hits this is whichever the tree reported first, not the nearest.
Collider* Physics::OverlapBoxFirst(Vec2 center, Vec2 size, float angleDeg, int layerMask) const {
  const auto hits = OverlapBox(center, size, angleDeg, layerMask);
  return hits.empty() ? nullptr : hits.front();
}

Collider* Physics::OverlapCircleFirst(Vec2 center, float radius, int layerMask) const {
  const auto hits = OverlapCircle(center, radius, layerMask);
  return hits.empty() ? nullptr : hits.front();
}
