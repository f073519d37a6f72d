#pragma once
// 2D physics on Box2D 2.4: bodies (Rigidbody), colliders (BoxCollider, CircleCollider), contact
// events and queries. Box2D units are world units (a block is 1.6 units wide).
//
// Gravity defaults to three times Earth's, (0, -29.43): with 1.6-unit blocks, Earth's value makes
// everything float (a jump at 18.3 units/s would rise over ten blocks). SetGravity changes it for
// the whole world, Rigidbody::SetGravityScale for one body.
//
// Static colliders (no Rigidbody above them) are fixtures grouped on one static body per chunk of
// kChunkCells x kChunkCells cells of kCellSize, chosen from the shape's centre: Box2D walks every
// body each step, so a world of 20,000 blocks costs the same few hundred bodies as a small one.
//
// Contacts. A contact is heard by an object: by the components of a collider's object and also of
// the collider's attachedRigidbody() object when that is another object (the player's component on
// the body's object hears the contacts of its child colliders). One touch of one other object is
// one contact, however many colliders of the hearer and of the other object meet: it begins when
// the first pair of them starts touching and ends when the last stops, so a figure whose body and
// feet brush the same block hears it once. Trigger and solid contacts are counted apart: a trigger
// contact when either collider of a pair is a trigger (a trigger meeting a trigger included), else
// a solid one. A handler gets the colliders of one touching pair of the contact: the first, then,
// once that one has stopped touching, another. Disabled components hear contacts too; components
// of hidden objects do not. In one step, in this order:
//   - begin and end events as Box2D reports the pairs: OnTriggerEnter/OnTriggerExit(other) or
//     OnCollisionEnter/OnCollisionExit(Collision{other, own});
//   - OnTriggerStay(other) once for every trigger contact going on after the step (the step it
//     begins included, after its Enter) that has a touching pair with an awake body (below).
// For one pair of colliders, its side A's hearers hear an event before side B's. Static colliders
// never meet static colliders. Box2D reports trigger contacts only when at least one body is
// dynamic; static triggers (passable blocks) are still met by dynamic bodies and their triggers.
//
// A pair that stops touching because a collider was disabled, its object hidden, or its Rigidbody
// disabled is dropped silently: a contact whose last pair is dropped gets no end event. (A door
// that switches its solid collider off when touched must not hear "contact ended" and close again:
// its second, trigger collider keeps the contact going until the figure has left.) A pair that
// ends because an object is destroyed is different: the other side hears the end at once, while
// the dying object can still be looked at (a figure standing on a block that is broken learns it
// stands on nothing); the dying side hears nothing. Loading a scene or closing the engine ends
// every contact silently. A pair whose fixture is rebuilt (the collider moved by code, scaled or
// mirrored, its shape or trigger flag changed, its body type changed) continues without new events
// when it still touches after the next step, and ends then otherwise; a change of trigger flag ends
// the old kind of contact and begins the new one. Events are held as weak handles, so handlers may
// destroy or hide objects and disable colliders. A begin or stay event is not delivered once its
// contact has ended, or once a collider of its only pair was switched off or rebuilt after the
// step; an end event is delivered while both colliders exist.
//
// Sleeping. A body that has been at rest for half a second falls asleep (unless its Rigidbody
// forbids it): Box2D no longer integrates it or updates its contacts with static or sleeping
// bodies, and its pose is not written back until it wakes. A body is woken by code that moves it
// or sets its velocity or a force, by an awake body touching it, and as below.
//
// Sleeping pairs send no "stays". A trigger contact whose touching pairs all lie between sleeping
// (or parked) bodies and static colliders hears no OnTriggerStay, on either side, as Box2D no
// longer looks at them: a heap of items at rest in crops or water costs nothing per step. Its
// Enter was heard and its Exit will be, so what a handler learnt from the stays holds while the
// body sleeps. From the step the body wakes (for whatever reason) the stays come again. Anything
// that must be heard by a resting body therefore wakes it: a static collider that comes or goes
// where a body lies wakes it (and brings a parked one back), so a block placed under a sleeping
// figure, or a door closed on it, is heard in the next step.
//
// Parking. A body whose Rigidbody is parked while asleep leaves Box2D's world when it falls asleep:
// its colliders become static fixtures on the chunk bodies, where they cost nothing per step
// (Box2D walks every body and every contact each step, asleep or not), and its touching pairs are
// kept as they were. It comes back (a body again, awake, where it lay) when code moves it, sets its
// velocity or a force, wakes it or changes it; when a moving body touches it (after that step);
// and when a static collider comes or goes where it lies (at the next step). Its pairs then go on
// if they touch again in that step, as a rebuilt fixture's do; with a static collider that went,
// they end with it. Queries find a parked body's colliders as before; isAwake() is false.
//
// A collider that goes (destroyed, switched off, hidden, its body switched off) wakes the bodies it
// held up: Box2D wakes both bodies of a solid pair whose contact is destroyed. Boxes carry a thin
// skin (Box2D's polygon radius); where two boxes meet only by their skins beyond the end of the
// face they press on (a box coming down just past a block's corner, a box moving along a wall of
// stacked blocks past a seam), the contact holds nothing and they slide past each other.
//
// Queries take a layer mask (bit n for layer n; layers are 0..31) and by default every layer but
// layer 2. They report colliders in the order Box2D finds them, triggers included, and only
// colliders that are enabled on active objects (an object waiting for its end-of-frame destruction
// still answers).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/objects/math_types.h"

class Engine;
class Object;
class Collider;
class Rigidbody;

class Physics {
 public:
  static constexpr int kDefaultMask = -5;  // every layer but layer 2
  static constexpr float kCellSize = 1.6f;
  static constexpr int kChunkCells = 16;
  static constexpr Vec2 kDefaultGravity{0, -9.81f * 3};
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;
  // A sweep's distance is clamped to this (infinity means "as far as the world goes").
  static constexpr float kMaxCastDistance = 1000;

  explicit Physics(Engine& engine);
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // One fixed step: simulate, write body poses to their objects, dispatch the contact events.
  void FixedStep(float dt);

  Vec2 gravity() const;
  void SetGravity(Vec2 gravity);

  // --- collision filtering ---
  // Colliders of the two layers do not collide (solid or trigger) while ignored; every layer meets
  // every other by default. Queries are not affected. Layers above 15 share one row (as they share
  // a category bit). Existing colliders take the change in the next step.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool LayersCollide(int layerA, int layerB) const;

  // --- queries ---
  // Every collider containing the world point: the point query of the game (a ray cast from the
  // point with a zero direction). UI hit boxes come first, as the UI lies above the world: those
  // whose RectTransform::ScreenRect() contains engine.WorldToScreen(p), topmost first (the UI is
  // drawn in hierarchy order, so a later sibling or a deeper child lies on top). Then world
  // colliders. This is how UI slot buttons are found by the same point query as blocks.
  std::vector<Collider*> PointQuery(Vec2 p, int layerMask = kDefaultMask) const;
  // The same, appending to `out` (cleared first) so a caller can reuse its vector.
  void PointQuery(Vec2 p, std::vector<Collider*>& out, int layerMask = kDefaultMask) const;
  std::vector<Collider*> OverlapPoint(Vec2 p, int layerMask = kDefaultMask) const {
    return PointQuery(p, layerMask);
  }
  // Colliders whose shapes overlap a box of full size `size` turned by angleDeg about its centre.
  // The overlap queries test each collider's own extent (a box's size, a circle's radius), never
  // the collision skin Box2D keeps around polygons.
  std::vector<Collider*> OverlapBox(Vec2 center, Vec2 size, float angleDeg = 0,
                                    int layerMask = kDefaultMask) const;
  std::vector<Collider*> OverlapCircle(Vec2 center, float radius,
                                       int layerMask = kDefaultMask) const;
  // The axis-aligned rectangle between two corners; with both corners at one height it is the
  // horizontal segment between them.
  std::vector<Collider*> OverlapArea(Vec2 cornerA, Vec2 cornerB,
                                     int layerMask = kDefaultMask) const;
  // Sweeps the box from `center` along `direction` over `distance`. With a zero direction or a
  // distance of 0 or less it reports what overlaps the box, like OverlapBox. Otherwise it reports
  // every collider the moving box touches, nearest first (a shape already overlapped at the start
  // counts as distance 0).
  std::vector<Collider*> BoxCast(Vec2 center, Vec2 size, float angleDeg, Vec2 direction,
                                 float distance = kMaxCastDistance,
                                 int layerMask = kDefaultMask) const;
  // The first result of the query, or nullptr.
  Collider* PointQueryFirst(Vec2 p, int layerMask = kDefaultMask) const;
  Collider* OverlapBoxFirst(Vec2 center, Vec2 size, float angleDeg = 0,
                            int layerMask = kDefaultMask) const;
  Collider* OverlapCircleFirst(Vec2 center, float radius, int layerMask = kDefaultMask) const;

  // --- wholesale teardown (the engine, around a scene load or its own end) ---
  // Between the two calls, colliders and bodies that go are not taken out of Box2D one by one:
  // when nothing simulated is left at the end, the Box2D world is replaced by a new one at once
  // (Box2D removes a fixture from its body's list and its broad-phase buffer by walking them, so
  // one-by-one removal of a large world grows faster than the world). Every contact ends
  // silently, as a scene load ends them. When one of `survivors` (or their children) is simulated,
  // removal goes one by one as usual.
  void BeginTeardown(const std::vector<const Object*>& survivors);
  void EndTeardown();
  // Between the two: whether the world goes as a whole (no survivor is simulated), and whether it
  // still will at the end (nothing simulated was made meanwhile). While both hold, a collider that
  // goes need not be removed at all.
  bool tearingDownWholesale() const;
  bool endsWholesale() const;

  // --- figures (tests, benchmarks) ---
  size_t bodyCount() const;     // Box2D bodies: live Rigidbodies and non-empty chunks
  size_t chunkCount() const;    // static chunk bodies
  size_t fixtureCount() const;  // simulated colliders, UI hit boxes excluded
  size_t uiColliderCount() const;
  size_t touchingPairCount() const;
  static bool LayerInMask(int layer, int layerMask) {
    return ((static_cast<uint32_t>(layerMask) >> (layer & 31)) & 1u) != 0;
  }

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class BareBox2DCopy;
  struct Impl;

  // Called by the components.
  void AddCollider(Collider& c);
  // `destroyed`: its object is being destroyed, so the colliders it touched get their end events
  // now (a collider merely switched off or hidden ends its contacts silently).
  void RemoveCollider(Collider& c, bool destroyed = false);
  void RefreshCollider(Collider& c);  // transform changed: rebuild when the placement changed
  void RebuildCollider(Collider& c);  // shape or trigger flag changed
  void UpdateMaterial(Collider& c);   // friction, bounciness, density
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void TeleportBody(Rigidbody& rb);
  void UnparkBody(Rigidbody& rb);
  void ChangeBodyType(Rigidbody& rb);
  void ApplyMass(Rigidbody& rb);
  Rect ColliderBounds(const Collider& c) const;

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

// A bare Box2D world of static boxes, grouped on chunk bodies like the engine's static colliders,
// queried with Box2D alone (b2World::QueryAABB with a point-sized box, then b2Fixture::TestPoint):
// the baseline that bench/physics_bench.cpp measures Physics::PointQuery against.
class BareBox2DWorld {
 public:
  BareBox2DWorld();
  ~BareBox2DWorld();
  BareBox2DWorld(const BareBox2DWorld&) = delete;
  BareBox2DWorld& operator=(const BareBox2DWorld&) = delete;

  void AddStaticBox(Vec2 center, Vec2 size);
  // The number of boxes containing the point.
  size_t PointQuery(Vec2 p) const;
  size_t bodyCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Bare Box2D with the same bodies as a Physics: a copy of its Box2D world as it stands (bodies in
// their order, fixtures with their shapes, materials and filters, masses, velocities and sleep
// states, the gravity), with no listener, no parking and no events, stepped with the game's
// iterations. The baseline the benchmarks measure Physics::FixedStep against.
class BareBox2DCopy {
 public:
  explicit BareBox2DCopy(const Physics& physics);
  ~BareBox2DCopy();
  BareBox2DCopy(const BareBox2DCopy&) = delete;
  BareBox2DCopy& operator=(const BareBox2DCopy&) = delete;

  void Step(float dt);
  // A static box, on one static body with the others added so.
  void AddStaticBox(Vec2 center, Vec2 size);
  size_t bodyCount() const;
  size_t awakeBodyCount() const;  // awake dynamic and kinematic bodies

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
