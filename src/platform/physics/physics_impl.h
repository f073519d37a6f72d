#pragma once
// Private to src/platform/physics/: the state of Physics (Physics::Impl) and the helpers its files
// share. Only the physics folder's own files include this header (and so Box2D's); physics.h,
// collider.h and rigidbody.h stay free of Box2D.
#include <box2d/box2d.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace physics_internal {
inline constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
// The smallest half extent or radius a fixture gets: Box2D cannot compute the mass of a flat shape.
inline constexpr float kMinExtent = 0.5f * b2_linearSlop;

inline b2Vec2 B2(Vec2 v) {
  return {v.x, v.y};
}
inline Vec2 V2(const b2Vec2& v) {
  return {v.x, v.y};
}

inline Collider* ColliderOf(b2Fixture* f) {
  // Box2D keeps a fixture's user data as an integer; it holds the collider's address (0 for a
  // fixture left behind by a wholesale teardown).
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

inline uint16 CategoryBits(int layer) {
  return layer >= 0 && layer < 16 ? static_cast<uint16>(1u << layer) : uint16{0x8000};
}

// The filter row of a category: layers 0..15, where the layers above 15 share the last.
inline size_t CategoryRow(int layer) {
  return layer >= 0 && layer < 16 ? static_cast<size_t>(layer) : 15;
}
inline size_t CategoryRowOfBits(uint16 bits) {
  for (size_t i = 0; i < 16; ++i)
    if (bits == (1u << i)) return i;
  return 15;
}

inline int64_t ChunkIndex(float v) {
  double chunk =
      std::floor(std::floor(double(v) / Physics::kCellSize + 0.5) / Physics::kChunkCells);
  if (!(chunk > -1e9)) chunk = -1e9;  // also NaN
  if (chunk > 1e9) chunk = 1e9;
  return static_cast<int64_t>(chunk);
}

inline int64_t ChunkKey(Vec2 p) {
  const uint64_t x = static_cast<uint64_t>(ChunkIndex(p.x));
  const uint64_t y = static_cast<uint64_t>(ChunkIndex(p.y));
  return static_cast<int64_t>((x << 32) | (y & 0xffffffffu));
}
}  // namespace physics_internal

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

  explicit Impl(Engine& e)
      : engine(e), world(std::make_unique<b2World>(physics_internal::B2(kDefaultGravity))) {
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
  void PairNewProxies();
  // Static fixtures made since the last step; past kStaticPairFrom of them, every
  // kStaticPairBatch, PairNewProxies.
  static constexpr size_t kStaticPairFrom = 1024;
  static constexpr size_t kStaticPairBatch = 64;
  size_t staticSinceStep = 0;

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
  bool parkingMany = false;        // FixedStep parks the step's sleepers: it updates `bodies`
  Rigidbody* unparking = nullptr;  // the body coming back now
  std::vector<Ref<Rigidbody>> toUnpark;
  std::vector<Ref<Rigidbody>> toPark;
  // The step's "continues" events: the trigger contacts with an awake pair, by slot (reused).
  std::vector<uint32_t> staying;
  std::vector<b2Body*> toWake;
  // Which categories each category collides with (Physics::IgnoreLayerCollision).
  std::array<uint16, 16> collidesWith = MeetAll();

  static std::array<uint16, 16> MeetAll() {
    std::array<uint16, 16> all{};
    all.fill(0xFFFF);
    return all;
  }
};
