// Contact events: the Box2D contact listener, the touching pairs and the contacts they make up
// (one per hearing object and other object, trigger or solid), and the dispatch and delivery of
// their begin, stay and end events to the hearers' components.
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/objects/component.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/rigidbody.h"

using namespace physics_internal;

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
