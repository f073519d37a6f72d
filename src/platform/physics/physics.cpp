#include "platform/physics/physics.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/rect_transform.h"

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
// The smallest half extent or radius a fixture gets: Box2D cannot compute the mass of a flat shape.
constexpr float kMinExtent = 0.5f * b2_linearSlop;
// Below this a query shape is taken as flat (a segment) or as a point.
constexpr float kFlat = 1e-6f;

b2Vec2 B2(Vec2 v) {
  return {v.x, v.y};
}
Vec2 V2(const b2Vec2& v) {
  return {v.x, v.y};
}

Vec2 Rotate(Vec2 p, float degrees) {
  if (degrees == 0) return p;
  const float r = degrees * kDegToRad;
  const float c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

Collider* ColliderOf(b2Fixture* f) {
  // Box2D keeps a fixture's user data as an integer; it holds the collider's address (0 for a
  // fixture left behind by a wholesale teardown).
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

bool Accepts(const Collider& c, int layerMask) {
  return c.isActiveAndEnabled() && Physics::LayerInMask(c.object().layer, layerMask);
}

uint16 CategoryBits(int layer) {
  return layer >= 0 && layer < 16 ? static_cast<uint16>(1u << layer) : uint16{0x8000};
}

// The filter row of a category: layers 0..15, where the layers above 15 share the last.
size_t CategoryRow(int layer) {
  return layer >= 0 && layer < 16 ? static_cast<size_t>(layer) : 15;
}
size_t CategoryRowOfBits(uint16 bits) {
  for (size_t i = 0; i < 16; ++i)
    if (bits == (1u << i)) return i;
  return 15;
}

int64_t ChunkIndex(float v) {
  double chunk =
      std::floor(std::floor(double(v) / Physics::kCellSize + 0.5) / Physics::kChunkCells);
  if (!(chunk > -1e9)) chunk = -1e9;  // also NaN
  if (chunk > 1e9) chunk = 1e9;
  return static_cast<int64_t>(chunk);
}

int64_t ChunkKey(Vec2 p) {
  const uint64_t x = static_cast<uint64_t>(ChunkIndex(p.x));
  const uint64_t y = static_cast<uint64_t>(ChunkIndex(p.y));
  return static_cast<int64_t>((x << 32) | (y & 0xffffffffu));
}

// Draw order key of a UI object: the root's creation order, then the sibling index at each level.
std::vector<uint64_t> DrawKey(const Object* o) {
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
  if (radius >= kFlat) {
    q.kind = QueryShape::Kind::Circle;
    q.circle.m_p.SetZero();
    q.circle.m_radius = radius;
  }
  return q;
}

struct PointCallback final : b2QueryCallback {
  b2Vec2 p;
  int mask = 0;
  std::vector<Collider*>* out = nullptr;
  bool ReportFixture(b2Fixture* f) override {
    if (!f->TestPoint(p)) return true;  // first: it reads only what Box2D already touched
    Collider* c = ColliderOf(f);
    if (c && Accepts(*c, mask)) out->push_back(c);
    return true;
  }
};

struct OverlapCallback final : b2QueryCallback {
  const QueryShape* query = nullptr;
  int mask = 0;
  std::vector<Collider*>* out = nullptr;
  bool ReportFixture(b2Fixture* f) override {
    Collider* c = ColliderOf(f);
    if (c && Accepts(*c, mask) &&
        b2TestOverlap(query->shape(), 0, f->GetShape(), 0, query->xf,
                      f->GetBody()->GetTransform())) {
      out->push_back(c);
    }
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
    if (b2TestOverlap(query->shape(), 0, f->GetShape(), 0, query->xf, xf)) {
      hits.emplace_back(0.0f, c);
      return true;
    }
    b2ShapeCastInput in;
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

struct WakeCallback final : b2QueryCallback {
  std::vector<b2Fixture*> statics;  // static fixtures found (those of parked bodies among them)
  bool ReportFixture(b2Fixture* f) override {
    b2Body* b = f->GetBody();
    if (b->GetType() != b2_staticBody) {
      b->SetAwake(true);
    } else {
      statics.push_back(f);
    }
    return true;
  }
};
}  // namespace

// ---------------------------------------------------------------- state

struct Physics::Impl final : b2ContactListener {
  // Why a fixture is being destroyed, for the end events Box2D reports meanwhile: Drop (switched
  // off or hidden) ends its pairs silently; Gone (its object is being destroyed) tells the other
  // side at once, while the dying object can still be looked at; Rebuild keeps them if the new
  // fixture touches again.
  // Park: its body is going to rest out of the simulation (Physics::Park); its pairs are kept.
  enum class Removal { None, Drop, Gone, Rebuild, Park };
  enum class Kind : uint8_t { Enter, Exit, Stay };
  // A contact as components hear it: of one hearing object with one other object, trigger or
  // solid, however many collider pairs make it up. It begins with its first pair and ends with
  // its last; it is reported with one of its touching pairs, the first until that one ends.
  struct GroupKey {
    uint64_t hearer = 0;  // creation orders: unique, never reused
    uint64_t other = 0;
    bool trigger = false;
    bool operator==(const GroupKey&) const = default;
  };
  struct GroupKeyHash {
    size_t operator()(const GroupKey& k) const {
      return std::hash<uint64_t>()((k.hearer * 0x9E3779B97F4A7C15ull) ^ (k.other << 1) ^
                                   static_cast<uint64_t>(k.trigger));
    }
  };
  struct Group {
    GroupKey key;
    ObjRef hearer;
    Ref<Collider> own, other;  // the pair it is reported with
    int pairs = 0;             // touching pairs (rebuilt ones included); 0: a free slot
    uint32_t generation = 0;   // changes when the contact ends, so its queued events go void
  };
  // The contacts one collider pair counts in: each side's object and its body's object hear it.
  struct Membership {
    std::array<uint32_t, 4> group{};
    std::array<bool, 4> sideB{};  // the hearer is b's side: b is its own collider
    uint8_t count = 0;
  };
  struct Hearing {
    GroupKey key;
    const Object* hearer;
    bool sideB;
  };
  struct Touch {
    b2Contact* contact;
    Ref<Collider> a, b;
    bool trigger;
    Membership in;
  };
  struct Lost {  // a touching pair whose fixture was rebuilt, waiting for the next step
    Ref<Collider> a, b;
    bool trigger;
    Membership in;
  };
  struct Event {
    Kind kind;
    bool trigger;
    ObjRef hearer;
    Ref<Collider> own, other;
    uint64_t serialOwn = 0, serialOther = 0;  // Enter and Stay are void once a fixture was remade
    uint32_t group = 0, generation = 0;       // Enter and Stay: void once the contact has ended
  };
  struct Chunk {
    b2Body* body = nullptr;
    int fixtures = 0;
  };

  explicit Impl(Engine& e) : engine(e), world(std::make_unique<b2World>(B2(kDefaultGravity))) {
    world->SetContactListener(this);
  }
  ~Impl() override {
    if (retiring.joinable()) retiring.join();
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // A world replaced by a new one (FinishTeardown) is destroyed on another thread: Box2D frees a
  // large world fixture by fixture, which would cost the frame of the scene change, and its
  // destructor touches nothing but the world's own memory.
  std::thread retiring;
  void RetireWorld(std::unique_ptr<b2World> old) {
    if (retiring.joinable()) retiring.join();
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    old.reset();
#else
    retiring = std::thread([w = std::move(old)]() mutable { w.reset(); });
#endif
  }

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

  Collider::Placement Place(const Collider& c, const Rigidbody* host) const;
  b2Fixture* MakeFixture(b2Body* body, Collider& c);
  void Attach(Collider& c);
  void Detach(Collider& c, Removal why, bool applyMass = true);
  void Rebuild(Collider& c);
  void WakeOthers();
  void ApplyMass(Rigidbody& rb);
  size_t Hearers(const Collider& a, const Collider& b, bool trigger,
                 std::array<Hearing, 4>& out) const;
  void Join(const Ref<Collider>& a, const Ref<Collider>& b, bool trigger, Membership& in);
  void Leave(const Ref<Collider>& a, const Ref<Collider>& b, const Membership& in,
             std::vector<Event>* exits);
  void Represent(uint32_t slot);
  void DropLost(const Collider& c, Removal why);
  void Park(Rigidbody& rb);
  void Unpark(Rigidbody& rb);
  void UnparkPending();
  // Parked colliders whose shapes may touch the box: their bodies go back into the simulation at
  // the next chance. `gone`, when set, is a collider going away now: the parked pairs with it end
  // at once (or wait to touch again, for a rebuilt one). With `partnersOnly`, only the bodies that
  // had such a pair come back (a body went; a block that comes or goes brings back all around).
  void UnparkAround(const b2AABB& box, const Collider* gone, Removal why, bool partnersOnly);
  void Dispatch();
  void Deliver(const Event& e);

  Engine& engine;
  std::unique_ptr<b2World> world;
  // Tearing down wholesale (Physics::BeginTeardown): fixtures and bodies that go are only noted,
  // and the world is made anew at the end instead of losing them one at a time.
  bool tearingDown = false;
  size_t madeInTeardown = 0;  // fixtures made while tearing down
  std::vector<b2Fixture*> deferredFixtures;
  std::vector<b2Body*> deferredBodies;
  void FinishTeardown();
  std::unordered_map<int64_t, Chunk> chunks;
  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> uiColliders;
  size_t fixtures = 0;
  uint64_t nextSerial = 1;

  std::vector<Touch> touching;
  std::unordered_map<const b2Contact*, size_t> touchIndex;
  std::vector<Lost> lost;
  std::vector<Group> groups;  // slots, reused
  std::vector<uint32_t> freeGroups;
  std::unordered_map<GroupKey, uint32_t, GroupKeyHash> groupIndex;
  std::vector<Event> events;
  std::vector<Event> dispatching;
  std::vector<Event> goneExits;  // end events of a fixture whose object is being destroyed
  Removal removal = Removal::None;
  b2Body* removingBody = nullptr;  // the body whose fixture or type is changing
  // Parked bodies (Rigidbody::SetParkedWhileAsleep): their colliders' touching pairs, by the
  // parked collider, kept as they were until the body comes back; and the bodies to park or bring
  // back at the next chance.
  std::unordered_map<const Collider*, std::vector<Lost>> parkedPairs;
  Rigidbody* parking = nullptr;    // the body leaving the simulation now
  Rigidbody* unparking = nullptr;  // the body coming back now
  std::vector<Ref<Rigidbody>> toUnpark;
  std::vector<Ref<Rigidbody>> toPark;
  // Trigger contacts, by slot, so the step's "continues" events visit only those, in slot order.
  std::set<uint32_t> triggerGroups;
  std::vector<b2Body*> toWake;
  // Which categories each category collides with (Physics::IgnoreLayerCollision).
  std::array<uint16, 16> collidesWith = MeetAll();

  static std::array<uint16, 16> MeetAll() {
    std::array<uint16, 16> all{};
    all.fill(0xFFFF);
    return all;
  }
};

void Physics::Impl::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider* a = ColliderOf(fa);
  Collider* b = ColliderOf(fb);
  const bool trigger = fa->IsSensor() || fb->IsSensor();
  // A moving body meeting a parked one solidly brings it back into the simulation after the step
  // (a trigger passing over it does not move it).
  for (const auto& [side, other] : {std::pair{a, fb}, std::pair{b, fa}}) {
    if (!trigger && side->host_ && side->host_->parked_ &&
        other->GetBody()->GetType() != b2_staticBody)
      toUnpark.emplace_back(side->host_);
  }
  Touch t{contact, a, b, trigger, {}};
  bool goesOn = false;
  for (size_t i = 0; i < lost.size(); ++i) {
    const Collider* la = lost[i].a.get();
    const Collider* lb = lost[i].b.get();
    if (!la || !lb) continue;
    if ((la == a && lb == b) || (la == b && lb == a)) {
      const Lost l = lost[i];
      lost.erase(lost.begin() + static_cast<std::ptrdiff_t>(i));
      // The rebuilt pair goes on touching, unless it changed its kind or who hears it.
      std::array<Hearing, 4> now;
      const size_t n = Hearers(*la, *lb, trigger, now);
      goesOn = l.trigger == trigger && n == l.in.count;
      for (size_t k = 0; goesOn && k < n; ++k)
        goesOn = groups[l.in.group[k]].key == now[k].key && l.in.sideB[k] == now[k].sideB;
      if (goesOn) {
        t.a = l.a;  // in the old record's order, which its membership refers to
        t.b = l.b;
        t.in = l.in;
      } else {
        Leave(l.a, l.b, l.in, &events);
      }
      break;
    }
  }
  if (!goesOn) Join(t.a, t.b, trigger, t.in);
  touchIndex[contact] = touching.size();
  touching.push_back(t);
}

void Physics::Impl::EndContact(b2Contact* contact) {
  auto it = touchIndex.find(contact);
  if (it == touchIndex.end()) return;
  const size_t i = it->second;
  Touch t = touching[i];
  touchIndex.erase(it);
  if (i + 1 != touching.size()) {
    touching[i] = touching.back();
    touchIndex[touching[i].contact] = i;
  }
  touching.pop_back();
  switch (removal) {
    case Removal::None:
      Leave(t.a, t.b, t.in, &events);
      break;
    case Removal::Drop:
      Leave(t.a, t.b, t.in, nullptr);
      break;
    case Removal::Gone:
      Leave(t.a, t.b, t.in, &goneExits);
      break;
    case Removal::Park: {
      // Kept as it is while the body rests out of the simulation.
      const bool aParks = contact->GetFixtureA()->GetBody() == removingBody;
      parkedPairs[aParks ? t.a.get() : t.b.get()].push_back({t.a, t.b, t.trigger, t.in});
      break;
    }
    case Removal::Rebuild: {
      lost.push_back({t.a, t.b, t.trigger, t.in});
      // Wake the other side, so the pair is looked at in the next step.
      b2Body* ba = contact->GetFixtureA()->GetBody();
      b2Body* bb = contact->GetFixtureB()->GetBody();
      toWake.push_back(ba == removingBody ? bb : ba);
      break;
    }
  }
}

// Box2D rounds every box with a thin skin and lets two boxes push on each other where only their
// skins meet, beyond the end of the face they press on: a box coming down past the corner of a
// block, or beside a wall of stacked blocks, would rest on the corner or catch on each seam. Such
// a contact holds nothing: the boxes slide past each other. (The contact still counts as touching.)
void Physics::Impl::PreSolve(b2Contact* contact, const b2Manifold* /*oldManifold*/) {
  // A parked body met by a moving one holds nothing in that step: it is a body again in the next
  // (BeginContact asked for it), instead of standing in the way like a wall for one step.
  for (b2Fixture* f : {contact->GetFixtureA(), contact->GetFixtureB()}) {
    const Collider* c = ColliderOf(f);
    if (c && c->host_ && c->host_->parked_) {
      contact->SetEnabled(false);
      return;
    }
  }
  const b2Manifold* m = contact->GetManifold();
  if (m->pointCount == 0 || m->type == b2Manifold::e_circles) return;
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  if (fa->GetType() != b2Shape::e_polygon || fb->GetType() != b2Shape::e_polygon) return;
  const bool faceA = m->type == b2Manifold::e_faceA;
  const b2Fixture* reference = faceA ? fa : fb;  // the face pressed on, in its body's frame
  const b2Fixture* incident = faceA ? fb : fa;   // the manifold's points, in its body's frame
  const auto* poly = static_cast<const b2PolygonShape*>(reference->GetShape());
  const b2Vec2 n = m->localNormal;
  const b2Vec2 tangent(-n.y, n.x);
  // The reference face: the vertices furthest along the normal.
  float front = -b2_maxFloat;
  for (int32 i = 0; i < poly->m_count; ++i) front = std::max(front, b2Dot(n, poly->m_vertices[i]));
  float lo = b2_maxFloat, hi = -b2_maxFloat;
  for (int32 i = 0; i < poly->m_count; ++i) {
    if (b2Dot(n, poly->m_vertices[i]) < front - b2_linearSlop) continue;
    const float along = b2Dot(tangent, poly->m_vertices[i]);
    lo = std::min(lo, along);
    hi = std::max(hi, along);
  }
  // The points are the pressing edge cut to the face widened by the skins: they all lie beyond
  // one end of the face only when the edge ends there.
  const float tolerance = 0.1f * b2_linearSlop;
  const b2Transform& refXf = reference->GetBody()->GetTransform();
  const b2Transform& incXf = incident->GetBody()->GetTransform();
  bool before = true, after = true;
  for (int32 i = 0; i < m->pointCount; ++i) {
    const b2Vec2 p = b2MulT(refXf, b2Mul(incXf, m->points[i].localPoint));
    const float along = b2Dot(tangent, p);
    before = before && along < lo - tolerance;
    after = after && along > hi + tolerance;
  }
  if (before || after) contact->SetEnabled(false);
}

Collider::Placement Physics::Impl::Place(const Collider& c, const Rigidbody* host) const {
  const Collider::LocalShape s = c.localShape();
  const Object& o = c.object();
  Vec2 center = s.center;
  float sx = 1, sy = 1, rot = 0;
  if (host) {
    // Through the local transforms up to the body's object, then that object's scale: the body's
    // frame has the object's position and rotation.
    const Object* hostObject = host->gameObject();
    for (const Object* x = &o; x && x != hostObject; x = x->parent()) {
      const Vec3 ls = x->localScale();
      center =
          Rotate({center.x * ls.x, center.y * ls.y}, x->localRotation()) + x->localPosition().xy();
      sx *= ls.x;
      sy *= ls.y;
      rot += x->localRotation();
    }
    const Vec3 hs = hostObject->lossyScale();
    center = {center.x * hs.x, center.y * hs.y};
    sx *= hs.x;
    sy *= hs.y;
    if (hs.x * hs.y < 0) rot = -rot;  // a mirrored frame turns the other way
  } else {
    center = o.TransformPoint(s.center);
    const Vec3 ls = o.lossyScale();
    sx = ls.x;
    sy = ls.y;
    rot = o.rotation();
  }
  Collider::Placement p;
  p.center = center;
  p.circle = s.circle;
  if (s.circle) {
    p.radius = std::max(kMinExtent, std::fabs(s.radius) * std::max(std::fabs(sx), std::fabs(sy)));
  } else {
    p.half = {std::max(kMinExtent, std::fabs(s.size.x * sx) * 0.5f),
              std::max(kMinExtent, std::fabs(s.size.y * sy) * 0.5f)};
    p.angle = rot == 0 ? 0.0f : rot * kDegToRad;
  }
  return p;
}

b2Fixture* Physics::Impl::MakeFixture(b2Body* body, Collider& c) {
  const Collider::Placement& p = c.placed_;
  b2PolygonShape box;
  b2CircleShape circle;
  b2FixtureDef fd;
  if (p.circle) {
    circle.m_p = B2(p.center);
    circle.m_radius = p.radius;
    fd.shape = &circle;
  } else {
    box.SetAsBox(p.half.x, p.half.y, B2(p.center), p.angle);
    fd.shape = &box;
  }
  fd.isSensor = c.isTrigger_;
  fd.friction = std::max(0.0f, c.friction_);
  fd.restitution = std::max(0.0f, c.bounciness_);
  fd.density = c.isTrigger_ ? 0.0f : std::max(0.0f, c.density_);
  fd.filter.categoryBits = CategoryBits(c.object().layer);
  fd.filter.maskBits = collidesWith[CategoryRow(c.object().layer)];
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  return body->CreateFixture(&fd);
}

void Physics::Impl::Attach(Collider& c) {
  if (const auto* rt = c.object().GetComponent<RectTransform>()) {
    c.ui_ = rt;
    c.serial_ = nextSerial++;
    uiColliders.push_back(&c);
    return;
  }
  Rigidbody* rb = c.attachedRigidbody();
  if (rb && rb->parked_ && parking != rb) {
    // A collider joining a parked body brings the body back; that may have made this fixture.
    Unpark(*rb);
    if (c.fixture_) return;
  }
  const bool parked = rb && parking == rb;  // laid out as a static collider while parked
  b2Body* body = nullptr;
  if (rb && !parked) {
    if (!rb->body_) return;  // dormant until the body exists
    body = rb->body_;
    c.placed_ = Place(c, rb);
  } else {
    c.placed_ = Place(c, nullptr);
    c.chunkKey_ = ChunkKey(c.placed_.center);
    Chunk& chunk = chunks[c.chunkKey_];
    if (!chunk.body) {
      b2BodyDef def;
      def.type = b2_staticBody;
      chunk.body = world->CreateBody(&def);
    }
    ++chunk.fixtures;
    c.inChunk_ = true;
    body = chunk.body;
  }
  c.fixture_ = MakeFixture(body, c);
  c.serial_ = nextSerial++;
  ++fixtures;
  if (tearingDown) ++madeInTeardown;
  if (parked) {
    c.host_ = rb;
    rb->colliders_.push_back(&c);
  } else if (rb) {
    c.host_ = rb;
    rb->colliders_.push_back(&c);
    ApplyMass(*rb);
    body->SetAwake(true);
  } else {
    // Box2D looks at contacts only of awake bodies: wake those the new shape may touch, and bring
    // back parked ones it lands on.
    UnparkAround(c.fixture_->GetAABB(0), nullptr, Removal::None, false);
  }
}

void Physics::Impl::UnparkAround(const b2AABB& box, const Collider* gone, Removal why,
                                 bool partnersOnly) {
  if (bodies.empty() && parkedPairs.empty()) return;
  b2AABB wide = box;
  const b2Vec2 margin(0.1f, 0.1f);
  wide.lowerBound -= margin;
  wide.upperBound += margin;
  WakeCallback wake;
  world->QueryAABB(&wake, wide);
  for (b2Fixture* f : wake.statics) {
    Collider* p = ColliderOf(f);
    if (!p || !p->host_) continue;  // a block
    if (!partnersOnly) toUnpark.emplace_back(p->host_);
    if (!gone) continue;
    auto it = parkedPairs.find(p);
    if (it == parkedPairs.end()) continue;
    std::vector<Lost>& pairs = it->second;
    for (size_t i = 0; i < pairs.size();) {
      if (pairs[i].a.get() != gone && pairs[i].b.get() != gone) {
        ++i;
        continue;
      }
      const Lost l = pairs[i];
      pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
      if (partnersOnly) toUnpark.emplace_back(p->host_);
      if (why == Removal::Rebuild) {
        lost.push_back(l);  // goes on if the rebuilt fixture touches again
      } else {
        Leave(l.a, l.b, l.in, why == Removal::Gone ? &goneExits : nullptr);
      }
    }
    if (pairs.empty()) parkedPairs.erase(it);
  }
}

void Physics::Impl::Park(Rigidbody& rb) {
  b2Body* b = rb.body_;
  if (!b || rb.parked_) return;
  rb.velocity_ = {};
  rb.angularVelocity_ = 0;
  // Box2D wakes both bodies of a solid contact it destroys; the sleeping bodies this one rests
  // against (it sleeps, so they do) must not wake, or they would touch it and bring it back.
  std::vector<b2Body*> sleepers;
  for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
    if (e->other->GetType() != b2_staticBody && !e->other->IsAwake()) sleepers.push_back(e->other);
  }
  parking = &rb;
  const std::vector<Collider*> colliders = rb.colliders_;
  for (Collider* c : colliders) Detach(*c, Removal::Park, false);
  removal = Removal::Park;
  removingBody = b;
  world->DestroyBody(b);  // without fixtures now, so without contacts
  removal = Removal::None;
  removingBody = nullptr;
  rb.body_ = nullptr;
  std::erase(bodies, &rb);
  rb.parked_ = true;
  for (Collider* c : colliders) {
    if (c->live_ && !c->fixture_) Attach(*c);
  }
  parking = nullptr;
  for (b2Body* other : sleepers) other->SetAwake(false);
}

void Physics::Impl::Unpark(Rigidbody& rb) {
  if (!rb.parked_) return;
  rb.parked_ = false;
  Rigidbody* outer = std::exchange(unparking, &rb);
  const std::vector<Collider*> colliders = rb.colliders_;
  for (Collider* c : colliders) {
    // Its pairs go on if they touch again in the next step, as a rebuilt fixture's do.
    Detach(*c, Removal::Rebuild, false);
    auto it = parkedPairs.find(c);
    if (it == parkedPairs.end()) continue;
    for (const Lost& l : it->second) lost.push_back(l);
    parkedPairs.erase(it);
  }
  WakeOthers();
  unparking = outer;
  engine.physics().AddBody(rb);  // makes the body and lays its colliders on it
}

void Physics::Impl::UnparkPending() {
  while (!toUnpark.empty()) {
    const std::vector<Ref<Rigidbody>> pending = std::exchange(toUnpark, {});
    for (const Ref<Rigidbody>& r : pending) {
      if (Rigidbody* rb = r.get(); rb && rb->parked_ && rb->isActiveAndEnabled()) Unpark(*rb);
    }
  }
}

void Physics::Impl::Detach(Collider& c, Removal why, bool applyMass) {
  if (c.ui_) {
    std::erase(uiColliders, &c);
    c.ui_ = nullptr;
    c.serial_ = 0;
    return;
  }
  c.serial_ = 0;
  if (why == Removal::Drop || why == Removal::Gone) DropLost(c, why);
  const bool hadFixture = c.fixture_ != nullptr;
  // What rested on a block that goes comes back; a body that goes ends its parked partners' pairs
  // with it (and brings them back). A body leaving or coming back is none of that.
  const bool ownMove = c.host_ && (c.host_ == parking || c.host_ == unparking || c.host_->parked_);
  if (hadFixture && !ownMove && !parkedPairs.empty() && !tearingDown)
    UnparkAround(c.fixture_->GetAABB(0), &c, why, !c.inChunk_);
  if (hadFixture && tearingDown) {
    c.fixture_->GetUserData().pointer = 0;  // no longer anyone's: queries pass it by
    deferredFixtures.push_back(c.fixture_);
    c.fixture_ = nullptr;
  } else if (hadFixture) {
    b2Body* body = c.fixture_->GetBody();
    removal = why;
    removingBody = body;
    body->DestroyFixture(c.fixture_);
    removal = Removal::None;
    removingBody = nullptr;
    c.fixture_ = nullptr;
  }
  if (why == Removal::Gone && !goneExits.empty()) {
    // Only the surviving side hears of it; a handler may destroy more, so take the list first.
    const std::vector<Event> exits = std::exchange(goneExits, {});
    for (const Event& e : exits) {
      if (e.own.get() != &c) Deliver(e);
    }
  }
  if (!hadFixture) return;
  --fixtures;
  if (Rigidbody* host = std::exchange(c.host_, nullptr)) {
    std::erase(host->colliders_, &c);
    if (applyMass) ApplyMass(*host);
  }
  if (c.inChunk_) {
    c.inChunk_ = false;
    // Tearing down, the chunks are counted again at the end (FinishTeardown).
    auto it = tearingDown ? chunks.end() : chunks.find(c.chunkKey_);
    if (it != chunks.end() && --it->second.fixtures <= 0) {
      world->DestroyBody(it->second.body);  // no fixtures left, so no contacts
      chunks.erase(it);
    }
  }
}

void Physics::Impl::Rebuild(Collider& c) {
  Detach(c, Removal::Rebuild);
  Attach(c);
  WakeOthers();
}

void Physics::Impl::WakeOthers() {
  for (b2Body* b : toWake) b->SetAwake(true);
  toWake.clear();
}

void Physics::Impl::ApplyMass(Rigidbody& rb) {
  b2Body* b = rb.body_;
  if (!b || b->GetType() != b2_dynamicBody) return;
  b->ResetMassData();
  if (rb.mass_ <= 0) return;
  b2MassData md;
  b->GetMassData(&md);
  const float cc = b2Dot(md.center, md.center);
  const float centroidI = md.I - md.mass * cc;
  if (md.mass > 0 && centroidI > 0 && !rb.fixedRotation_) {
    md.I = centroidI * (rb.mass_ / md.mass) + rb.mass_ * cc;
  } else {
    md.I = 0;
  }
  md.mass = rb.mass_;
  b->SetMassData(&md);
}

// ---------------------------------------------------------------- contacts

// Who hears the pair (a, b): a's object and a's body's object (when that is another), hearing b's
// object; then the same for b. The order is the order they hear its events in.
size_t Physics::Impl::Hearers(const Collider& a, const Collider& b, bool trigger,
                              std::array<Hearing, 4>& out) const {
  size_t n = 0;
  for (const bool sideB : {false, true}) {
    const Collider& own = sideB ? b : a;
    const Collider& other = sideB ? a : b;
    const Object* self = own.gameObject();
    const Object* otherObject = other.gameObject();
    if (!self || !otherObject) continue;
    const Object* bodyObject = own.host_ ? own.host_->gameObject() : nullptr;
    for (const Object* hearer : {self, bodyObject == self ? nullptr : bodyObject}) {
      if (!hearer) continue;
      const GroupKey key{hearer->creationOrder(), otherObject->creationOrder(), trigger};
      out[n++] = {key, hearer, sideB};
    }
  }
  return n;
}

// A pair begins touching: it joins the contacts of its hearers, and begins those it is the first
// pair of.
void Physics::Impl::Join(const Ref<Collider>& a, const Ref<Collider>& b, bool trigger,
                         Membership& in) {
  const Collider* ca = a.get();
  const Collider* cb = b.get();
  in.count = 0;
  if (!ca || !cb) return;
  std::array<Hearing, 4> hearing;
  const size_t n = Hearers(*ca, *cb, trigger, hearing);
  for (size_t k = 0; k < n; ++k) {
    const Hearing& h = hearing[k];
    auto [it, fresh] = groupIndex.try_emplace(h.key, 0);
    if (fresh) {
      uint32_t slot = 0;
      if (freeGroups.empty()) {
        slot = static_cast<uint32_t>(groups.size());
        groups.emplace_back();
      } else {
        slot = freeGroups.back();
        freeGroups.pop_back();
      }
      it->second = slot;
      Group& g = groups[slot];
      g.key = h.key;
      g.hearer = h.hearer;
      if (trigger) triggerGroups.insert(slot);
    }
    const uint32_t slot = it->second;
    Group& g = groups[slot];
    if (g.pairs++ == 0) {
      g.own = h.sideB ? b : a;
      g.other = h.sideB ? a : b;
      const Collider* own = h.sideB ? cb : ca;
      const Collider* other = h.sideB ? ca : cb;
      events.push_back({Kind::Enter, trigger, g.hearer, g.own, g.other, own->serial_,
                        other->serial_, slot, g.generation});
    }
    in.group[in.count] = slot;
    in.sideB[in.count] = h.sideB;
    ++in.count;
  }
}

// A pair (no longer in `touching` or `lost`) stops touching: each of its contacts loses it. A
// contact left without pairs ends, heard through `exits` (silently without). One that goes on is
// reported with another of its pairs from now on, if this one was its pair.
void Physics::Impl::Leave(const Ref<Collider>& a, const Ref<Collider>& b, const Membership& in,
                          std::vector<Event>* exits) {
  for (uint8_t k = 0; k < in.count; ++k) {
    const uint32_t slot = in.group[k];
    Group& g = groups[slot];
    if (--g.pairs > 0) {
      if (g.own == (in.sideB[k] ? b : a) && g.other == (in.sideB[k] ? a : b)) Represent(slot);
      continue;
    }
    if (exits) exits->push_back({Kind::Exit, g.key.trigger, g.hearer, g.own, g.other});
    if (g.key.trigger) triggerGroups.erase(slot);
    groupIndex.erase(g.key);
    g.hearer = {};
    g.own = g.other = {};
    ++g.generation;
    freeGroups.push_back(slot);
  }
}

void Physics::Impl::Represent(uint32_t slot) {
  Group& g = groups[slot];
  const auto take = [&](const Ref<Collider>& a, const Ref<Collider>& b, const Membership& in) {
    for (uint8_t k = 0; k < in.count; ++k) {
      if (in.group[k] != slot) continue;
      g.own = in.sideB[k] ? b : a;
      g.other = in.sideB[k] ? a : b;
      return true;
    }
    return false;
  };
  for (const Touch& t : touching) {
    if (take(t.a, t.b, t.in)) return;
  }
  for (const Lost& l : lost) {
    if (take(l.a, l.b, l.in)) return;
  }
  // Parked pairs sit in a hash map: take the one of the oldest objects, so runs agree.
  const Lost* best = nullptr;
  auto age = [](const Lost& l) {
    const Collider* a = l.a.get();
    const Collider* b = l.b.get();
    return std::pair{a ? a->object().creationOrder() : UINT64_MAX,
                     b ? b->object().creationOrder() : UINT64_MAX};
  };
  for (const auto& [collider, pairs] : parkedPairs) {
    for (const Lost& l : pairs) {
      bool member = false;
      for (uint8_t k = 0; k < l.in.count; ++k) member = member || l.in.group[k] == slot;
      if (member && (!best || age(l) < age(*best))) best = &l;
    }
  }
  if (best) take(best->a, best->b, best->in);
}

// The rebuilt pairs of a collider switched off or destroyed end now: silently, or heard at once by
// the other side of a destroyed one.
void Physics::Impl::DropLost(const Collider& c, Removal why) {
  for (size_t i = 0; i < lost.size();) {
    if (lost[i].a.get() != &c && lost[i].b.get() != &c) {
      ++i;
      continue;
    }
    const Lost l = lost[i];
    lost.erase(lost.begin() + static_cast<std::ptrdiff_t>(i));
    Leave(l.a, l.b, l.in, why == Removal::Gone ? &goneExits : nullptr);
  }
  auto it = parkedPairs.find(&c);
  if (it == parkedPairs.end()) return;
  const std::vector<Lost> pairs = std::move(it->second);
  parkedPairs.erase(it);
  for (const Lost& l : pairs) Leave(l.a, l.b, l.in, why == Removal::Gone ? &goneExits : nullptr);
}

void Physics::Impl::Dispatch() {
  dispatching.clear();
  dispatching.swap(events);
  for (size_t i = 0; i < dispatching.size(); ++i) {
    const Event e = dispatching[i];
    Deliver(e);
  }
  dispatching.clear();
}

void Physics::Impl::Deliver(const Event& e) {
  Ref<Collider> own = e.own;
  Ref<Collider> other = e.other;
  if (e.kind != Kind::Exit) {
    // A begin or stay is void once its contact has ended, or once a collider of its pair was
    // switched off or remade since the step while it was the contact's only pair.
    const Group& g = groups[e.group];
    if (g.generation != e.generation || g.pairs == 0) return;
    if (g.own == own && g.other == other) {
      const Collider* mine = own.get();
      const Collider* theirs = other.get();
      if (!mine || !theirs || mine->serial_ != e.serialOwn || theirs->serial_ != e.serialOther)
        return;
    } else {
      own = g.own;  // its pair ended, others touch on
      other = g.other;
    }
  }
  const ObjRef& target = e.hearer;
  const Object* first = target.get();
  if (!first || !own.get() || !other.get()) return;
  const size_t n = first->components().size();
  for (size_t i = 0; i < n; ++i) {
    // Handlers may destroy or hide anything: look everything up again.
    const Object* o = target.get();
    Collider* mine = own.get();
    Collider* theirs = other.get();
    if (!o || !mine || !theirs || !o->activeInHierarchy() || i >= o->components().size()) break;
    Component* c = o->components()[i].get();
    if (e.trigger) {
      switch (e.kind) {
        case Kind::Enter:
          c->OnTriggerEnter(*theirs);
          break;
        case Kind::Stay:
          c->OnTriggerStay(*theirs);
          break;
        case Kind::Exit:
          c->OnTriggerExit(*theirs);
          break;
      }
    } else {
      const Collision collision{theirs, mine};
      if (e.kind == Kind::Enter) {
        c->OnCollisionEnter(collision);
      } else if (e.kind == Kind::Exit) {
        c->OnCollisionExit(collision);
      }
    }
  }
}

// ---------------------------------------------------------------- Physics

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
  for (const uint32_t slot : m.triggerGroups) {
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
  for (const Ref<Rigidbody>& r : resting) {
    Rigidbody* rb = r.get();
    if (rb && rb->body_ && !rb->body_->IsAwake() && rb->isActiveAndEnabled()) m.Park(*rb);
  }
}

void Physics::UnparkBody(Rigidbody& rb) {
  impl_->Unpark(rb);
}

// --- components

void Physics::AddCollider(Collider& c) {
  impl_->Attach(c);
}

void Physics::RemoveCollider(Collider& c, bool destroyed) {
  impl_->Detach(c, destroyed ? Impl::Removal::Gone : Impl::Removal::Drop);
}

void Physics::RebuildCollider(Collider& c) {
  impl_->Rebuild(c);
}

void Physics::RefreshCollider(Collider& c) {
  Impl& m = *impl_;
  const bool ui = c.object().GetComponent<RectTransform>() != nullptr;
  if (ui || c.ui_) {
    if (ui != (c.ui_ != nullptr)) m.Rebuild(c);
    return;  // a hit box is measured when queried
  }
  Rigidbody* rb = c.attachedRigidbody();
  if (rb && rb->parked_) {
    m.Unpark(*rb);  // a parked body that moves is back in the simulation, laid out anew
    return;
  }
  if (rb != c.host_ || !c.fixture_) {
    m.Rebuild(c);  // moved under another body, or dormant
    return;
  }
  const Collider::Placement p = m.Place(c, rb);
  if (p == c.placed_ && (rb || ChunkKey(p.center) == c.chunkKey_)) return;
  m.Rebuild(c);
}

void Physics::UpdateMaterial(Collider& c) {
  b2Fixture* f = c.fixture_;
  if (!f) return;
  f->SetFriction(std::max(0.0f, c.friction_));
  f->SetRestitution(std::max(0.0f, c.bounciness_));
  f->SetDensity(c.isTrigger_ ? 0.0f : std::max(0.0f, c.density_));
  for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
    if (e->contact->GetFixtureA() == f || e->contact->GetFixtureB() == f) {
      e->contact->ResetFriction();
      e->contact->ResetRestitution();
    }
  }
  if (c.host_) impl_->ApplyMass(*c.host_);
}

void Physics::AddBody(Rigidbody& rb) {
  Impl& m = *impl_;
  if (rb.body_) return;
  const Object& o = rb.object();
  b2BodyDef def;
  switch (rb.type_) {
    case BodyType::Dynamic:
      def.type = b2_dynamicBody;
      break;
    case BodyType::Kinematic:
      def.type = b2_kinematicBody;
      break;
    case BodyType::Static:
      def.type = b2_staticBody;
      break;
  }
  rb.syncedDeg_ = o.rotation();
  rb.syncedRad_ = rb.syncedDeg_ * kDegToRad;
  def.position = B2(o.position().xy());
  def.angle = rb.syncedRad_;
  def.linearVelocity = B2(rb.velocity_);
  def.angularVelocity = rb.angularVelocity_ * kDegToRad;
  def.linearDamping = rb.linearDamping_;
  def.angularDamping = rb.angularDamping_;
  def.allowSleep = rb.sleepingAllowed_;
  def.fixedRotation = rb.fixedRotation_;
  def.gravityScale = rb.gravityScale_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  rb.body_ = m.world->CreateBody(&def);
  rb.poseAwake_ = true;
  m.bodies.push_back(&rb);

  // Take the enabled colliders of the object and its descendants, down to the next Rigidbody.
  std::vector<Collider*> found;
  std::vector<const Object*> stack{&o};
  while (!stack.empty()) {
    const Object* x = stack.back();
    stack.pop_back();
    for (const auto& comp : x->components()) {
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->live_) found.push_back(c);
    }
    for (auto it = x->children().rbegin(); it != x->children().rend(); ++it) {
      if (!(*it)->GetComponent<Rigidbody>()) stack.push_back(*it);
    }
  }
  for (Collider* c : found) {
    if (c->host_ != &rb && !c->ui_) m.Rebuild(*c);
  }
  m.ApplyMass(rb);
}

void Physics::RemoveBody(Rigidbody& rb) {
  Impl& m = *impl_;
  if (rb.parked_) {
    // Its colliders go as it goes: their pairs end, nothing around them is disturbed.
    const std::vector<Collider*> colliders = rb.colliders_;
    for (Collider* c : colliders) {
      m.Detach(*c, c->object().destroying() ? Impl::Removal::Gone : Impl::Removal::Drop, false);
    }
    rb.colliders_.clear();
    rb.parked_ = false;
    return;
  }
  if (!rb.body_) return;
  rb.velocity_ = V2(rb.body_->GetLinearVelocity());
  rb.angularVelocity_ = rb.body_->GetAngularVelocity() / kDegToRad;
  const std::vector<Collider*> colliders = rb.colliders_;
  for (Collider* c : colliders) {  // dormant now; a dying object's partners hear the end
    m.Detach(*c, c->object().destroying() ? Impl::Removal::Gone : Impl::Removal::Drop, false);
  }
  rb.colliders_.clear();
  if (m.tearingDown) {
    m.deferredBodies.push_back(rb.body_);
  } else {
    m.removal = Impl::Removal::Drop;
    m.world->DestroyBody(rb.body_);
    m.removal = Impl::Removal::None;
  }
  rb.body_ = nullptr;
  std::erase(m.bodies, &rb);
}

void Physics::BeginTeardown(const std::vector<const Object*>& survivors) {
  Impl& m = *impl_;
  // Only when nothing that stays holds a fixture or a body can the world go as a whole.
  std::vector<const Object*> stack(survivors.begin(), survivors.end());
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    for (const auto& comp : o->components()) {
      if (const auto* c = dynamic_cast<const Collider*>(comp.get()); c && c->fixture_) return;
      if (const auto* rb = dynamic_cast<const Rigidbody*>(comp.get());
          rb && (rb->body_ || rb->parked_))
        return;
    }
    for (const Object* child : o->children()) stack.push_back(child);
  }
  m.tearingDown = true;
  m.deferredFixtures.reserve(static_cast<size_t>(m.fixtures));
}

void Physics::EndTeardown() {
  impl_->FinishTeardown();
}

bool Physics::tearingDownWholesale() const {
  return impl_->tearingDown;
}

bool Physics::endsWholesale() const {
  return impl_->tearingDown && impl_->madeInTeardown == 0 && impl_->bodies.empty();
}

void Physics::Impl::FinishTeardown() {
  if (!tearingDown) return;
  const bool whole = madeInTeardown == 0 && bodies.empty();
  tearingDown = false;
  madeInTeardown = 0;
  if (whole) {
    // What is left belongs to objects that went without being removed (Engine::DestroyWholesale).
    fixtures = 0;
    // Nothing simulated is left: one new world replaces every chunk, fixture and contact, and
    // every contact ends silently, as a scene load ends them.
    const b2Vec2 g = world->GetGravity();
    RetireWorld(std::exchange(world, std::make_unique<b2World>(g)));
    world->SetContactListener(this);
    chunks.clear();
    touching.clear();
    touchIndex.clear();
    lost.clear();
    groups.clear();
    freeGroups.clear();
    groupIndex.clear();
    events.clear();
    goneExits.clear();
    parkedPairs.clear();
    toUnpark.clear();
    toPark.clear();
    triggerGroups.clear();
    toWake.clear();
  } else {
    // Something was made while tearing down: what went is destroyed one piece at a time, its
    // contacts ending silently.
    removal = Removal::Drop;
    const std::set<b2Body*> goneBodies(deferredBodies.begin(), deferredBodies.end());
    for (b2Fixture* f : deferredFixtures) {
      if (goneBodies.count(f->GetBody()) == 0) f->GetBody()->DestroyFixture(f);
    }
    for (b2Body* b : deferredBodies) world->DestroyBody(b);
    for (auto it = chunks.begin(); it != chunks.end();) {
      int left = 0;
      for (const b2Fixture* f = it->second.body->GetFixtureList(); f; f = f->GetNext()) ++left;
      it->second.fixtures = left;
      if (left > 0) {
        ++it;
      } else {
        world->DestroyBody(it->second.body);
        it = chunks.erase(it);
      }
    }
    removal = Removal::None;
  }
  deferredFixtures.clear();
  deferredBodies.clear();
}

void Physics::TeleportBody(Rigidbody& rb) {
  if (rb.parked_) {
    impl_->Unpark(rb);  // made again where the object is now
    return;
  }
  b2Body* b = rb.body_;
  if (!b) return;
  const Object& o = rb.object();
  const b2Vec2 p = B2(o.position().xy());
  const float degrees = o.rotation();
  if (p == b->GetPosition() && degrees == rb.syncedDeg_ && b->GetAngle() == rb.syncedRad_) return;
  rb.syncedDeg_ = degrees;
  rb.syncedRad_ = degrees * kDegToRad;
  b->SetTransform(p, rb.syncedRad_);
  b->SetAwake(true);
}

void Physics::ChangeBodyType(Rigidbody& rb) {
  Impl& m = *impl_;
  if (rb.parked_) {
    m.Unpark(rb);  // made again with its new type
    return;
  }
  b2Body* b = rb.body_;
  if (!b) return;
  const b2BodyType type = rb.type_ == BodyType::Dynamic     ? b2_dynamicBody
                          : rb.type_ == BodyType::Kinematic ? b2_kinematicBody
                                                            : b2_staticBody;
  if (b->GetType() == type) return;
  m.removal = Impl::Removal::Rebuild;
  m.removingBody = b;
  b->SetType(type);
  m.removal = Impl::Removal::None;
  m.removingBody = nullptr;
  m.WakeOthers();
  m.ApplyMass(rb);
}

void Physics::ApplyMass(Rigidbody& rb) {
  impl_->ApplyMass(rb);
}

Rect Physics::ColliderBounds(const Collider& c) const {
  if (const auto* rt = c.object().GetComponent<RectTransform>()) {
    const Rect s = rt->ScreenRect();
    const Vec2 a = engine_.ScreenToWorld({s.x, s.y});
    const Vec2 b = engine_.ScreenToWorld({s.x + s.w, s.y + s.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  }
  const Collider::Placement p = impl_->Place(c, nullptr);
  if (p.circle) return {p.center.x - p.radius, p.center.y - p.radius, 2 * p.radius, 2 * p.radius};
  const float cs = std::fabs(std::cos(p.angle)), sn = std::fabs(std::sin(p.angle));
  const float ex = cs * p.half.x + sn * p.half.y;
  const float ey = sn * p.half.x + cs * p.half.y;
  return {p.center.x - ex, p.center.y - ey, 2 * ex, 2 * ey};
}

// ---------------------------------------------------------------- queries

void Physics::PointQuery(Vec2 p, std::vector<Collider*>& out, int layerMask) const {
  const Impl& m = *impl_;
  out.clear();
  if (!m.uiColliders.empty()) {
    const Vec2 screen = engine_.WorldToScreen(p);
    for (Collider* c : m.uiColliders) {
      if (Accepts(*c, layerMask) && c->ui_->ScreenRect().Contains(screen)) out.push_back(c);
    }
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

namespace {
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
  const Vec2 half = (cornerB - cornerA) * 0.5f;
  RunOverlap(*impl_->world, MakeBox(center, half, 0), layerMask, out);
  return out;
}

std::vector<Collider*> Physics::BoxCast(Vec2 center, Vec2 size, float angleDeg, Vec2 direction,
                                        float distance, int layerMask) const {
  const float length = direction.Length();
  if (!(length > kFlat) || !(distance > 0)) return OverlapBox(center, size, angleDeg, layerMask);
  distance = std::min(distance, kMaxCastDistance);
  const Vec2 half{std::max(kMinExtent, std::fabs(size.x) * 0.5f),
                  std::max(kMinExtent, std::fabs(size.y) * 0.5f)};
  const QueryShape q = MakeBox(center, half, angleDeg * kDegToRad);
  CastCallback cb;
  cb.query = &q;
  cb.mask = layerMask;
  cb.translation = B2(direction * (distance / length));
  b2AABB start = q.Aabb();
  b2AABB end = start;
  end.lowerBound += cb.translation;
  end.upperBound += cb.translation;
  b2AABB swept;
  swept.Combine(start, end);
  impl_->world->QueryAABB(&cb, swept);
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

Collider* Physics::OverlapBoxFirst(Vec2 center, Vec2 size, float angleDeg, int layerMask) const {
  const auto hits = OverlapBox(center, size, angleDeg, layerMask);
  return hits.empty() ? nullptr : hits.front();
}

Collider* Physics::OverlapCircleFirst(Vec2 center, float radius, int layerMask) const {
  const auto hits = OverlapCircle(center, radius, layerMask);
  return hits.empty() ? nullptr : hits.front();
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

// ---------------------------------------------------------------- bare Box2D baseline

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
