// Colliders and bodies in Box2D: a collider's placement and fixture (on its body, or on the static
// body of its chunk), attaching and detaching them, parking resting bodies out of the simulation
// and bringing them back, mass, and the wholesale teardown around a scene load.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/rect_transform.h"

using namespace physics_internal;

namespace {
Vec2 Rotate(Vec2 p, float degrees) {
  if (degrees == 0) return p;
  const float r = degrees * kDegToRad;
  const float c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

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
  if (c.inChunk_ && ++staticSinceStep >= kStaticPairFrom && staticSinceStep % kStaticPairBatch == 0)
    PairNewProxies();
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

// Box2D pairs a new proxy in the next step by searching its tree around it, static ones too
// (though it throws their static pairs away): a world laid out at once (a load of 50,000 blocks)
// would pay that whole search in one step. Done in small batches while the world is made, each
// search finds the tree's nodes it needs still in the cache, at about half the cost, and the first
// step has little left to pair. The first kStaticPairFrom of a step wait for it as Box2D has them,
// so play (a block placed, a thousand stones) pairs as it always did. FindNewContacts is what
// b2World::Step calls for it; the contact manager is only handed out const, though the world (and
// so it) is ours to change.
void Physics::Impl::PairNewProxies() {
  const_cast<b2ContactManager&>(world->GetContactManager()).FindNewContacts();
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
  // Many bodies fall asleep in one step (a heap that landed together): FixedStep takes them out of
  // the list in one pass, in order, instead of one search of the whole list each.
  if (!parkingMany) std::erase(bodies, &rb);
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

// --- components

void Physics::UnparkBody(Rigidbody& rb) {
  impl_->Unpark(rb);
}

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
