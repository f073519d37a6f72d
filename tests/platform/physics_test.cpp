#include "platform/physics/physics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

namespace {

constexpr double kFrame = 1.0 / 60;

// One contact event as a component heard it.
struct Heard {
  uint64_t frame;
  std::string who;    // the object whose component heard it
  std::string what;   // "trigger enter", "trigger stay", "trigger exit", "collision enter", ...
  std::string other;  // the other collider's object
  std::string own;    // this side's collider's object (collisions only)
};

class ContactLog : public Component {
 public:
  COMPONENT_CLONE(ContactLog)
  explicit ContactLog(std::vector<Heard>* log) : log_(log) {}
  // Runs after an event is logged; may destroy or hide anything.
  std::function<void(ContactLog& self, const std::string& what, Collider& other)> react;

  void OnTriggerEnter(Collider& o) override { Add("trigger enter", o, nullptr); }
  void OnTriggerStay(Collider& o) override { Add("trigger stay", o, nullptr); }
  void OnTriggerExit(Collider& o) override { Add("trigger exit", o, nullptr); }
  void OnCollisionEnter(const Collision& c) override {
    Add("collision enter", *c.collider, c.otherCollider);
  }
  void OnCollisionExit(const Collision& c) override {
    Add("collision exit", *c.collider, c.otherCollider);
  }

 private:
  void Add(const std::string& what, Collider& other, const Collider* own) {
    log_->push_back({engine().frameCount(), object().name, what, other.object().name,
                     own ? own->object().name : ""});
    if (react) {
      auto fn = react;  // the handler may destroy this component
      fn(*this, what, other);
    }
  }
  std::vector<Heard>* log_;
};

// "what other" for every event one object heard, in order.
std::vector<std::string> Story(const std::vector<Heard>& log, const std::string& who) {
  std::vector<std::string> out;
  for (const Heard& h : log) {
    if (h.who == who) out.push_back(h.what + " " + h.other);
  }
  return out;
}

// The story with runs of the same stay folded into one "... stay xN".
std::vector<std::string> Folded(const std::vector<std::string>& story) {
  std::vector<std::string> out;
  int run = 0;
  for (size_t i = 0; i < story.size(); ++i) {
    const bool stay = story[i].find(" stay ") != std::string::npos;
    if (stay && i + 1 < story.size() && story[i + 1] == story[i]) {
      ++run;
      continue;
    }
    out.push_back(stay ? story[i] + " x" + std::to_string(run + 1) : story[i]);
    run = 0;
  }
  return out;
}

std::vector<std::string> Names(const std::vector<Collider*>& hits) {
  std::vector<std::string> out;
  out.reserve(hits.size());
  for (const Collider* c : hits) out.push_back(c->object().name);
  return out;
}

class PhysicsTest : public ::testing::Test {
 protected:
  Engine engine{EngineOptions{}};
  std::vector<Heard> log;

  Physics& physics() { return engine.physics(); }

  Object* Block(const std::string& name, Vec2 p, Vec2 size = {1.6f, 1.6f}, bool trigger = false,
                Object* parent = nullptr) {
    Object* o = engine.CreateObject(name, parent);
    o->SetPosition({p.x, p.y, 0});
    auto* c = o->AddComponent<BoxCollider>(size);
    c->SetTrigger(trigger);
    return o;
  }
  Object* Body(const std::string& name, Vec2 p, Vec2 size = {0.8f, 0.8f}, bool trigger = false,
               float gravityScale = 1) {
    Object* o = engine.CreateObject(name);
    o->SetPosition({p.x, p.y, 0});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetGravityScale(gravityScale);
    rb->SetFixedRotation(true);
    o->AddComponent<BoxCollider>(size)->SetTrigger(trigger);
    return o;
  }
  ContactLog* Listen(Object* o) { return o->AddComponent<ContactLog>(&log); }
  void Run(double seconds, double dt = kFrame) {
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }
};

// ------------------------------------------------------------------ bodies

TEST_F(PhysicsTest, DynamicBoxFallsWithGravityLandsOnABlockAndStays) {
  EXPECT_EQ(physics().gravity(), Physics::kDefaultGravity);
  Block("ground", {0, 0});
  Object* box = Body("box", {0, 5});
  Run(0.2);  // ten steps of free fall under (0, -29.43): 5 - 29.43 * 0.02^2 * 55 = 4.35
  EXPECT_NEAR(box->position().y, 4.35f, 0.05f);
  Run(2);
  EXPECT_NEAR(box->position().y, 0.8f + 0.4f, 0.03f);
  EXPECT_NEAR(box->position().x, 0, 1e-4f);
  EXPECT_NEAR(box->GetComponent<Rigidbody>()->velocity().y, 0, 1e-3f);
  Run(1);
  EXPECT_NEAR(box->position().y, 1.2f, 0.03f);  // stays put
}

TEST_F(PhysicsTest, BodyTypesGravityScaleAndWorldGravity) {
  struct Case {
    const char* name;
    BodyType type;
    float gravityScale;
    Vec2 worldGravity;
    Vec2 velocity;
    Vec2 expectedAfterOneSecond;  // from (0, 0)
  };
  const Case cases[] = {
      {"dynamic without gravity keeps its velocity",
       BodyType::Dynamic,
       0,
       {0, -29.43f},
       {3, 1},
       {3, 1}},
      {"kinematic ignores gravity", BodyType::Kinematic, 1, {0, -29.43f}, {-2, 0}, {-2, 0}},
      {"static does not move", BodyType::Static, 1, {0, -29.43f}, {5, 5}, {0, 0}},
      {"world gravity sideways", BodyType::Dynamic, 1, {10, 0}, {0, 0}, {5.1f, 0}},
      {"gravity scale halves the fall", BodyType::Dynamic, 0.5f, {0, -20}, {0, 0}, {0, -5.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e{EngineOptions{}};
    e.physics().SetGravity(c.worldGravity);
    Object* o = e.CreateObject("body");
    auto* rb = o->AddComponent<Rigidbody>(c.type);
    rb->SetGravityScale(c.gravityScale);
    o->AddComponent<CircleCollider>(0.25f);
    rb->SetVelocity(c.velocity);
    for (int i = 0; i < 50; ++i) e.Frame(0.02);
    // Semi-implicit Euler over 50 steps: x = g * dt^2 * (1 + ... + 50) = 0.51 g.
    EXPECT_NEAR(o->position().x, c.expectedAfterOneSecond.x, 0.01f);
    EXPECT_NEAR(o->position().y, c.expectedAfterOneSecond.y, 0.01f);
  }
}

TEST_F(PhysicsTest, ForceImpulseMassAndDamping) {
  physics().SetGravity({0, 0});
  Object* o = engine.CreateObject("body");
  auto* rb = o->AddComponent<Rigidbody>();
  o->AddComponent<BoxCollider>(Vec2{2, 1})->SetDensity(3);
  EXPECT_FLOAT_EQ(rb->currentMass(), 1);  // the default mass wins over the density
  rb->SetMass(2);
  EXPECT_FLOAT_EQ(rb->currentMass(), 2);

  rb->AddImpulse({4, 0});  // changes the velocity at once: 4 / 2
  EXPECT_NEAR(rb->velocity().x, 2, 1e-5f);

  rb->SetVelocity({0, 0});
  for (int i = 0; i < 50; ++i) {
    rb->AddForce({10, 0});  // one step per frame: 1 s of a = 5
    engine.Frame(0.02);
  }
  EXPECT_NEAR(rb->velocity().x, 5, 1e-3f);
  engine.Frame(0.02);  // a force lasts one step only
  EXPECT_NEAR(rb->velocity().x, 5, 1e-3f);

  rb->SetMass(0);  // from the density: 2 x 1 x 3
  EXPECT_NEAR(rb->currentMass(), 6, 1e-4f);

  rb->SetLinearDamping(2);
  Run(1);
  EXPECT_LT(rb->velocity().x, 1);
  EXPECT_GT(rb->velocity().x, 0);
}

TEST_F(PhysicsTest, MovingTheObjectTeleportsTheBodyAndACopyHasItsOwnBody) {
  physics().SetGravity({0, 0});
  Object* o = Body("mover", {0, 0});
  o->GetComponent<Rigidbody>()->SetVelocity({1, 0});
  Run(0.5);
  EXPECT_NEAR(o->position().x, 0.5f, 0.02f);

  o->SetPosition({10, 20, 0});
  EXPECT_THAT(Names(physics().PointQuery({10, 20})), ElementsAre("mover"));
  EXPECT_THAT(physics().PointQuery({0.5f, 0}), IsEmpty());
  Run(0.5);
  EXPECT_NEAR(o->position().x, 10.5f, 0.02f);
  EXPECT_NEAR(o->position().y, 20, 1e-4f);

  const size_t bodies = physics().bodyCount();
  Object* copy = engine.Instantiate(*o, Vec3{-10, 0, 0});
  EXPECT_EQ(physics().bodyCount(), bodies + 1);
  EXPECT_NEAR(copy->GetComponent<Rigidbody>()->velocity().x, 1, 1e-4f);  // the copy's velocity
  copy->GetComponent<Rigidbody>()->SetVelocity({0, 3});
  Run(0.5);
  EXPECT_NEAR(copy->position().x, -10, 1e-4f);
  EXPECT_NEAR(copy->position().y, 1.5f, 0.02f);
  EXPECT_NEAR(o->position().x, 11, 0.02f);  // the original goes its own way
  EXPECT_NEAR(o->position().y, 20, 1e-4f);
}

TEST_F(PhysicsTest, ARigidbodyAddedAfterItsCollidersTakesThemOver) {
  Object* item = engine.CreateObject("item");
  item->SetPosition({0, 10, 0});
  item->AddComponent<CircleCollider>(0.3f);  // static until the body comes
  EXPECT_EQ(physics().chunkCount(), 1u);
  auto* rb = item->AddComponent<Rigidbody>();
  EXPECT_EQ(physics().chunkCount(), 0u);
  EXPECT_EQ(physics().bodyCount(), 1u);
  EXPECT_THAT(rb->colliders(), ElementsAre(item->GetComponent<CircleCollider>()));
  Run(0.2);
  EXPECT_LT(item->position().y, 9.5f);
  EXPECT_THAT(Names(physics().PointQuery(item->position().xy())), ElementsAre("item"));
}

// ------------------------------------------------------------------ contacts

TEST_F(PhysicsTest, TriggerEnterStayEveryStepAndExitWhilePassingThrough) {
  physics().SetGravity({0, 0});
  Object* zone = Block("zone", {0, 0}, {1.6f, 1.6f}, true);
  Object* mover = Body("mover", {-2, 0}, {0.4f, 0.4f});
  mover->GetComponent<Rigidbody>()->SetVelocity({10, 0});
  Listen(zone);
  Listen(mover);
  Run(0.6);

  // Touching from x = -1.0 to x = 1.0 (plus the skins): 0.2 s, about ten steps.
  const auto story = Story(log, "mover");
  ASSERT_GE(story.size(), 3u);
  const int stays = static_cast<int>(story.size()) - 2;
  EXPECT_GE(stays, 9);
  EXPECT_LE(stays, 12);
  EXPECT_THAT(Folded(story),
              ElementsAre("trigger enter zone", "trigger stay zone x" + std::to_string(stays),
                          "trigger exit zone"));
  EXPECT_THAT(Folded(Story(log, "zone")),
              ElementsAre("trigger enter mover", "trigger stay mover x" + std::to_string(stays),
                          "trigger exit mover"));
  // The step a pair begins also reports it as touching, after the begin.
  EXPECT_EQ(log[0].what, "trigger enter");
  const auto firstStay =
      std::find_if(log.begin(), log.end(), [](const Heard& h) { return h.what == "trigger stay"; });
  ASSERT_NE(firstStay, log.end());
  EXPECT_EQ(firstStay->frame, log[0].frame);
  EXPECT_EQ(physics().touchingPairCount(), 0u);
}

// A trigger contact continues (OnTriggerStay) only while one of its pairs has an awake body: a
// body asleep in a trigger sends nothing, to either side, and both hear the stays again from the
// step it wakes, whatever woke it. Parked or not.
TEST_F(PhysicsTest, ASleepingBodyInATriggerHearsNoStaysUntilItWakes) {
  enum class Wake { Velocity, WakeUp, Moved, Pushed };
  const struct {
    const char* name;
    Wake wake;
    bool parked;
  } cases[] = {{"velocity set", Wake::Velocity, false}, {"woken", Wake::WakeUp, false},
               {"moved by code", Wake::Moved, false},   {"pushed by a body", Wake::Pushed, false},
               {"parked, woken", Wake::WakeUp, true},   {"parked, pushed", Wake::Pushed, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Engine e{EngineOptions{}};
    std::vector<Heard> heard;
    Object* ground = e.CreateObject("ground");
    ground->AddComponent<BoxCollider>(Vec2{20, 1.6f});
    Object* zone = e.CreateObject("zone");
    zone->SetPosition({0, 1.6f, 0});
    zone->AddComponent<BoxCollider>(Vec2{1.6f, 1.6f})->SetTrigger(true);
    Object* box = e.CreateObject("box");
    box->SetPosition({0, 1.3f, 0});
    auto* rb = box->AddComponent<Rigidbody>();
    rb->SetFixedRotation(true);
    rb->SetParkedWhileAsleep(k.parked);
    box->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f});
    box->AddComponent<ContactLog>(&heard);
    zone->AddComponent<ContactLog>(&heard);
    for (int i = 0; i < 120; ++i) e.Frame(kFrame);
    ASSERT_FALSE(rb->isAwake());
    EXPECT_EQ(rb->parked(), k.parked);
    heard.clear();
    for (int i = 0; i < 30; ++i) e.Frame(kFrame);
    EXPECT_TRUE(heard.empty());

    switch (k.wake) {
      case Wake::Velocity:
        rb->SetVelocity({0, 0});
        break;
      case Wake::WakeUp:
        rb->WakeUp();
        break;
      case Wake::Moved:
        box->SetPosition({0.1f, 1.3f, 0});
        break;
      case Wake::Pushed: {
        Object* pusher = e.CreateObject("pusher");
        pusher->SetPosition({-3, 1.3f, 0});
        auto* prb = pusher->AddComponent<Rigidbody>();
        prb->SetFixedRotation(true);
        pusher->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f});
        prb->SetVelocity({12, 0});
        break;
      }
    }
    for (int i = 0; i < 20; ++i) e.Frame(kFrame);
    EXPECT_THAT(Story(heard, "box"), Contains("trigger stay zone"));
    EXPECT_THAT(Story(heard, "zone"), Contains("trigger stay box"));
    EXPECT_THAT(Story(heard, "box"), Not(Contains("trigger enter zone")));
  }
}

TEST_F(PhysicsTest, KindOfContactDependsOnTriggersAndBodies) {
  struct Case {
    const char* name;
    bool moverHasBody;
    BodyType moverType;
    bool moverTrigger;
    bool zoneTrigger;
    std::vector<std::string> expected;  // what the mover hears
  };
  const Case cases[] = {
      {"solid meets solid", true, BodyType::Dynamic, false, false, {"collision enter zone"}},
      {"solid body meets a static trigger",
       true,
       BodyType::Dynamic,
       false,
       true,
       {"trigger enter zone", "trigger stay zone"}},
      {"trigger meets a static solid",
       true,
       BodyType::Dynamic,
       true,
       false,
       {"trigger enter zone", "trigger stay zone"}},
      {"trigger meets a trigger",
       true,
       BodyType::Dynamic,
       true,
       true,
       {"trigger enter zone", "trigger stay zone"}},
      {"kinematic meets static: nothing", true, BodyType::Kinematic, true, true, {}},
      {"static meets static: nothing", false, BodyType::Static, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e{EngineOptions{}};
    std::vector<Heard> heard;
    Object* zone = e.CreateObject("zone");
    zone->AddComponent<BoxCollider>(Vec2{1.6f, 1.6f})->SetTrigger(c.zoneTrigger);
    Object* mover = e.CreateObject("mover");
    mover->SetPosition({0, 1.0f, 0});  // resting on the zone, overlapping it a little
    if (c.moverHasBody) {
      auto* rb = mover->AddComponent<Rigidbody>(c.moverType);
      rb->SetGravityScale(0);
    }
    mover->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f})->SetTrigger(c.moverTrigger);
    mover->AddComponent<ContactLog>(&heard);
    e.Frame(0.02);
    EXPECT_EQ(Story(heard, "mover"), c.expected);
  }
}

TEST_F(PhysicsTest, SolidContactReportsBothCollidersOnceOnLanding) {
  Block("ground", {0, 0});
  Object* box = Body("box", {0, 3});
  Listen(box);
  Listen(engine.FindByName("ground"));
  Run(1.5);
  ASSERT_THAT(Story(log, "box"), ElementsAre("collision enter ground"));
  EXPECT_THAT(Story(log, "ground"), ElementsAre("collision enter box"));
  for (const Heard& h : log) EXPECT_EQ(h.own, h.who);  // Collision.otherCollider is this side

  box->SetPosition({0, 10, 0});
  Run(0.1);
  EXPECT_THAT(Story(log, "box"), ElementsAre("collision enter ground", "collision exit ground"));
}

TEST_F(PhysicsTest, ChildCollidersMoveWithTheBodyAndTheBodyObjectHearsThem) {
  physics().SetGravity({0, 0});
  Object* man = engine.CreateObject("MAN1");
  man->SetPosition({0, 0, 0});
  auto* rb = man->AddComponent<Rigidbody>();
  Object* stick = engine.CreateObject("Stick", man);
  stick->SetLocalPosition({0.6f, 0, 0});
  auto* stickCollider = stick->AddComponent<BoxCollider>(Vec2{0.2f, 0.2f});
  stickCollider->SetTrigger(true);
  Listen(man);
  Listen(stick);
  EXPECT_EQ(stickCollider->attachedRigidbody(), rb);
  EXPECT_THAT(rb->colliders(), ElementsAre(stickCollider));
  EXPECT_EQ(physics().bodyCount(), 1u);

  rb->SetVelocity({4, 0});
  Run(0.5);
  EXPECT_NEAR(man->position().x, 2, 0.02f);
  EXPECT_THAT(Names(physics().PointQuery({man->position().x + 0.6f, 0})), ElementsAre("Stick"));

  // Mirrored, the child's collider sits on the other side, at its own size.
  man->SetLocalScale({-1, 1, 1});
  const float x = man->position().x;
  EXPECT_THAT(Names(physics().PointQuery({x - 0.6f, 0})), ElementsAre("Stick"));
  EXPECT_THAT(physics().PointQuery({x + 0.6f, 0}), IsEmpty());
  EXPECT_THAT(Names(physics().PointQuery({x - 0.69f, 0})), ElementsAre("Stick"));
  EXPECT_THAT(physics().PointQuery({x - 0.71f, 0}), IsEmpty());

  // A trigger the child walks into is heard on the child and on the body's object.
  rb->SetVelocity({0, 0});
  Block("chest(Clone)", {x - 0.6f, 0}, {0.4f, 0.4f});
  for (int i = 0; i < 3; ++i) engine.Frame(0.02);
  EXPECT_THAT(Folded(Story(log, "Stick")),
              ElementsAre("trigger enter chest(Clone)", "trigger stay chest(Clone) x3"));
  EXPECT_EQ(Story(log, "MAN1"), Story(log, "Stick"));
}

// How often one object heard "what other" (e.g. "trigger enter doorway").
size_t Count(const std::vector<Heard>& log, const std::string& who, const std::string& event) {
  return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const Heard& h) {
    return h.who == who && h.what + " " + h.other == event;
  }));
}

// A figure built like the player's: a solid body and a trigger sensor on the body's object and a
// solid round foot on a child, all as wide as each other, so they meet what lies beside them in
// the same step. A doorway of two triggers of different widths (an open door's sensor and the
// collider it switched off) lies across its way, then a solid block at the height of body and foot.
TEST_F(PhysicsTest, OneTouchOfOneObjectIsOneContactHoweverManyCollidersMeet) {
  for (bool switchOffInside : {false, true}) {
    SCOPED_TRACE(switchOffInside ? "a doorway collider switched off inside" : "both stay on");
    Engine e{EngineOptions{}};
    e.physics().SetGravity({0, 0});
    std::vector<Heard> heard;
    Object* man = e.CreateObject("MAN1");
    man->SetPosition({-3, 0, 0});
    auto* rb = man->AddComponent<Rigidbody>();
    rb->SetFixedRotation(true);
    man->AddComponent<BoxCollider>(Vec2{0.8f, 2.0f});
    man->AddComponent<BoxCollider>(Vec2{0.8f, 2.2f})->SetTrigger(true);
    Object* foot = e.CreateObject("Stick", man);
    foot->SetLocalPosition({0, -0.6f, 0});
    foot->AddComponent<CircleCollider>(0.4f);
    auto* manLog = man->AddComponent<ContactLog>(&heard);
    foot->AddComponent<ContactLog>(&heard);
    Object* doorway = e.CreateObject("doorway");
    doorway->AddComponent<BoxCollider>(Vec2{1.6f, 3.2f})->SetTrigger(true);
    doorway->AddComponent<BoxCollider>(Vec2{1.2f, 3.2f})->SetTrigger(true);
    doorway->AddComponent<ContactLog>(&heard);
    Object* lava = e.CreateObject("lava");
    lava->SetPosition({3, -0.4f, 0});
    lava->AddComponent<BoxCollider>(Vec2{1.6f, 1.6f});
    lava->AddComponent<ContactLog>(&heard);
    if (switchOffInside) {
      // Well inside both, the wider one goes off: the contact goes on through the other.
      manLog->react = [](ContactLog& self, const std::string& what, Collider& other) {
        Collider* wide = other.object().GetComponents<Collider>()[0];
        if (what == "trigger stay" && other.object().name == "doorway" &&
            self.object().position().x > -0.2f && wide->enabled())
          wide->SetEnabled(false);
      };
    }
    rb->SetVelocity({5, 0});
    for (int i = 0; i < 100; ++i) e.Frame(0.02);  // through the doorway, then against the block
    EXPECT_NEAR(man->position().x, 3 - 0.8f - 0.4f, 0.05f);
    man->SetPosition({-20, 0, 0});
    for (int i = 0; i < 3; ++i) e.Frame(0.02);

    // The body's object hears every collider of the figure, but each other object once.
    for (const char* event :
         {"trigger enter doorway", "trigger exit doorway", "collision enter lava",
          "collision exit lava", "trigger enter lava", "trigger exit lava"}) {
      EXPECT_EQ(Count(heard, "MAN1", event), 1u) << event;
    }
    // The foot's own object hears the foot's contacts only.
    for (const char* event : {"trigger enter doorway", "trigger exit doorway",
                              "collision enter lava", "collision exit lava"}) {
      EXPECT_EQ(Count(heard, "Stick", event), 1u) << event;
    }
    EXPECT_EQ(Count(heard, "Stick", "trigger enter lava"), 0u);
    // The other side hears one contact with each object of the figure.
    for (const char* event :
         {"trigger enter MAN1", "trigger exit MAN1", "trigger enter Stick", "trigger exit Stick"}) {
      EXPECT_EQ(Count(heard, "doorway", event), 1u) << event;
    }
    for (const char* event : {"collision enter MAN1", "collision enter Stick"}) {
      EXPECT_EQ(Count(heard, "lava", event), 1u) << event;
    }
    // A continuing contact is heard once a step, between its begin and its end.
    std::vector<uint64_t> stayFrames;
    for (const Heard& h : heard) {
      if (h.who == "MAN1" && h.what == "trigger stay" && h.other == "doorway")
        stayFrames.push_back(h.frame);
    }
    ASSERT_GE(stayFrames.size(), 5u);
    for (size_t i = 1; i < stayFrames.size(); ++i) EXPECT_EQ(stayFrames[i], stayFrames[i - 1] + 1);
    EXPECT_EQ(e.physics().touchingPairCount(), 0u);
  }
}

// Box2D wakes nothing when a fixture or a body goes: a body resting on it would hang in the air.
TEST_F(PhysicsTest, RemovingAColliderWakesTheBodiesThatRestedOnIt) {
  enum class Act { Destroy, DestroyNow, SwitchOff, Hide, SwitchOffBody };
  const struct {
    const char* name;
    Act act;
    bool supportIsBody;  // the support is a body resting on the floor, not a static block
  } cases[] = {
      {"static block destroyed at the frame's end", Act::Destroy, false},
      {"static block destroyed at once", Act::DestroyNow, false},
      {"static block's collider switched off", Act::SwitchOff, false},
      {"static block hidden", Act::Hide, false},
      {"body destroyed", Act::Destroy, true},
      {"body's Rigidbody switched off", Act::SwitchOffBody, true},
  };
  for (const auto& k : cases) {
    for (const bool park : {false, true}) {  // the resting box asleep, or parked
      SCOPED_TRACE(testing::Message() << k.name << (park ? ", parked" : ""));
      Engine e{EngineOptions{}};
      Object* floor = e.CreateObject("floor");
      floor->SetPosition({0, -5, 0});
      floor->AddComponent<BoxCollider>(Vec2{20, 1});
      Object* support = e.CreateObject("support");
      support->SetPosition({0, k.supportIsBody ? -3.7f : 0, 0});
      if (k.supportIsBody) support->AddComponent<Rigidbody>()->SetFixedRotation(true);
      support->AddComponent<BoxCollider>(Vec2{1.6f, 1.6f});
      Object* box = e.CreateObject("box");
      box->SetPosition({0, support->position().y + 1.2f, 0});
      auto* rb = box->AddComponent<Rigidbody>();
      rb->SetFixedRotation(true);
      rb->SetParkedWhileAsleep(park);
      box->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f});
      for (int i = 0; i < 150; ++i) e.Frame(0.02);
      ASSERT_FALSE(rb->isAwake());
      ASSERT_EQ(rb->parked(), park);
      const float restY = box->position().y;

      switch (k.act) {
        case Act::Destroy:
          e.Destroy(support);
          break;
        case Act::DestroyNow:
          e.DestroyImmediate(support);
          break;
        case Act::SwitchOff:
          support->GetComponent<BoxCollider>()->SetEnabled(false);
          break;
        case Act::Hide:
          support->SetActive(false);
          break;
        case Act::SwitchOffBody:
          support->GetComponent<Rigidbody>()->SetEnabled(false);
          break;
      }
      for (int i = 0; i < 25; ++i) e.Frame(0.02);
      EXPECT_LT(box->position().y, restY - 1);
      EXPECT_FALSE(rb->parked());
    }
  }
}

// A block placed where a parked body lies brings it back, and the two push apart as they would
// with a body that was only asleep.
TEST_F(PhysicsTest, ABlockPlacedOverAParkedBodyBringsItBack) {
  Block("ground", {0, 0});
  Object* box = Body("box", {0, 1.2f});
  auto* rb = box->GetComponent<Rigidbody>();
  rb->SetParkedWhileAsleep(true);
  Run(2);
  ASSERT_TRUE(rb->parked());
  Block("lid", {0.6f, 1.2f}, {0.8f, 0.8f});
  Run(0.1);
  EXPECT_FALSE(rb->parked());
  EXPECT_LT(box->position().x, -0.15f);  // pushed out sideways
}

// ------------------------------------------------------------------ filtering and parking

// Colliders of two layers whose collision is ignored pass through each other, solid or trigger;
// they still meet every other layer, and queries still find them.
TEST_F(PhysicsTest, IgnoredLayersPassThroughEachOtherAndMeetTheRest) {
  const struct {
    int lower, upper;  // the layers of the resting box and of the one dropped onto it
    bool ignored;      // 8 with 8 is ignored
    bool stacks;
  } cases[] = {{8, 8, true, false}, {0, 8, true, true}, {8, 0, true, true}, {8, 8, false, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.lower << " under " << k.upper << (k.ignored ? "" : ", not ignored"));
    Engine e{EngineOptions{}};
    if (k.ignored) e.physics().IgnoreLayerCollision(8, 8);
    EXPECT_EQ(e.physics().LayersCollide(8, 8), !k.ignored);
    EXPECT_TRUE(e.physics().LayersCollide(0, 8));
    Object* ground = e.CreateObject("ground");
    ground->AddComponent<BoxCollider>(Vec2{10, 1.6f});
    std::vector<Object*> boxes;
    for (int i = 0; i < 2; ++i) {
      Object* b = e.CreateObject(i == 0 ? "lower" : "upper");
      b->layer = i == 0 ? k.lower : k.upper;
      b->SetPosition({0, 1.2f + 2.0f * static_cast<float>(i), 0});
      b->AddComponent<Rigidbody>()->SetFixedRotation(true);
      b->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f});
      boxes.push_back(b);
    }
    for (int i = 0; i < 100; ++i) e.Frame(0.02);
    EXPECT_NEAR(boxes[0]->position().y, 1.2f, 0.05f);
    EXPECT_NEAR(boxes[1]->position().y, k.stacks ? 2.0f : 1.2f, 0.05f);
    EXPECT_EQ(e.physics().OverlapPoint({0, 1.2f}).size(), k.stacks ? 1u : 2u);
  }
}

// Switching a pair of layers off and on again takes effect on colliders that exist.
TEST_F(PhysicsTest, IgnoringLayersAppliesToCollidersAlreadyThere) {
  Block("ground", {0, 0}, {10, 1.6f});
  Object* boxes[2] = {};
  for (int i = 0; i < 2; ++i) {
    Object* b = engine.CreateObject(i == 0 ? "lower" : "upper");
    b->layer = 8;
    b->SetPosition({0, 1.2f + 0.8f * static_cast<float>(i), 0});
    b->AddComponent<Rigidbody>()->SetFixedRotation(true);
    b->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f});
    boxes[i] = b;
  }
  Object* upper = boxes[1];
  Run(1);
  EXPECT_NEAR(upper->position().y, 2.0f, 0.05f);
  physics().IgnoreLayerCollision(8, 8);
  upper->GetComponent<Rigidbody>()->WakeUp();
  Run(1);
  EXPECT_NEAR(upper->position().y, 1.2f, 0.05f);
  physics().IgnoreLayerCollision(8, 8, false);
  upper->SetPosition({0, 2.4f, 0});
  Run(1);
  EXPECT_NEAR(upper->position().y, 2.0f, 0.05f);
}

// A parked body is out of Box2D's world (a body fewer to step) and keeps its contacts without
// events; code that moves it brings it back, its contact with the ground then ends and begins
// again when it lands, and it parks again once at rest. Queries find it while parked.
TEST_F(PhysicsTest, AParkedBodyKeepsItsContactsAndComesBackWhenMoved) {
  Object* ground = Block("ground", {0, 0});
  Object* box = Body("box", {0, 1.3f});
  auto* rb = box->GetComponent<Rigidbody>();
  rb->SetParkedWhileAsleep(true);
  Listen(box);
  Listen(ground);
  Run(0.3);
  EXPECT_FALSE(rb->parked());
  const size_t bodies = physics().bodyCount();
  Run(1.5);
  ASSERT_TRUE(rb->parked());
  EXPECT_FALSE(rb->isAwake());
  EXPECT_EQ(physics().bodyCount(), bodies - 1);
  EXPECT_EQ(physics().OverlapPoint({0, 1.2f}).size(), 1u);
  EXPECT_THAT(Story(log, "box"), ElementsAre("collision enter ground"));
  EXPECT_THAT(Story(log, "ground"), ElementsAre("collision enter box"));

  rb->SetVelocity({0, 8});
  EXPECT_FALSE(rb->parked());
  Run(0.2);
  EXPECT_GT(box->position().y, 2);
  Run(2.5);
  EXPECT_NEAR(box->position().y, 1.2f, 0.03f);
  EXPECT_TRUE(rb->parked());
  EXPECT_THAT(Story(log, "box"), ElementsAre("collision enter ground", "collision exit ground",
                                             "collision enter ground"));
  // Moved by code, it comes back where it was put.
  box->SetPosition({3, 5, 0});
  EXPECT_FALSE(rb->parked());
  Run(0.1);
  EXPECT_LT(box->position().y, 5);
  EXPECT_NEAR(box->position().x, 3, 1e-4f);
}

// A trigger passing over a parked body meets it (enter, stay, exit) and leaves it parked.
TEST_F(PhysicsTest, ATriggerPassingOverAParkedBodyLeavesItParked) {
  Block("ground", {0, 0}, {20, 1.6f});
  Object* resting = Body("resting", {0, 1.2f});
  auto* rb = resting->GetComponent<Rigidbody>();
  rb->SetParkedWhileAsleep(true);
  Run(2);
  ASSERT_TRUE(rb->parked());
  Object* ghost = Body("ghost", {-3, 1.2f}, {0.8f, 0.8f}, /*trigger=*/true, /*gravityScale=*/0);
  Listen(ghost);
  for (int i = 0; i < 90; ++i) {
    ghost->GetComponent<Rigidbody>()->SetVelocity({5, 0});
    engine.Frame(kFrame);
    EXPECT_TRUE(rb->parked()) << i;
  }
  EXPECT_GT(ghost->position().x, 3);
  std::vector<std::string> withResting;
  for (const std::string& line : Story(log, "ghost"))
    if (line.find("resting") != std::string::npos) withResting.push_back(line);
  EXPECT_THAT(Folded(withResting),
              ElementsAre("trigger enter resting", HasSubstr("trigger stay resting x"),
                          "trigger exit resting"));
}

// A moving body that touches a parked one brings it back after that step, and pushes it.
TEST_F(PhysicsTest, AMovingBodyBringsBackAParkedOneItTouches) {
  Block("ground", {0, 0}, {20, 1.6f});
  Object* resting = Body("resting", {0, 1.2f});
  auto* rb = resting->GetComponent<Rigidbody>();
  rb->SetParkedWhileAsleep(true);
  Listen(resting);
  Run(2);
  ASSERT_TRUE(rb->parked());
  Object* pusher = Body("pusher", {-3, 1.2f});
  pusher->GetComponent<Rigidbody>()->SetVelocity({12, 0});
  for (int i = 0; i < 60 && rb->parked(); ++i) engine.Frame(kFrame);
  EXPECT_FALSE(rb->parked());
  Run(0.3);
  EXPECT_GT(resting->position().x, 0.2f);
  EXPECT_THAT(Story(log, "resting"),
              ElementsAre("collision enter ground", "collision enter pusher"));
}

// Boxes carry a thin skin; where two boxes meet only by their skins beyond the end of a face (a
// box coming down just past a block's corner, a box moving along a wall of stacked blocks), the
// contact holds nothing. A real overlap, however thin, still carries.
TEST_F(PhysicsTest, ACornerMetOnlyByTheSkinsHoldsNothing) {
  const struct {
    const char* name;
    Vec2 start;     // the 0.8 box's centre; blocks at (0, 0) and (0, 1.6), faces at x = -0.8
    Vec2 velocity;  // kept every frame; none: gravity alone
    float endY;     // where it is after two seconds, to 0.01
  } cases[] = {
      // Its right face 0.01 short of the blocks' face, its bottom 0.018 above the top.
      {"coming down past a corner", {-1.21f, 2.818f}, {}, -1},
      {"coming down onto 0.01 of the corner", {-1.19f, 2.818f}, {}, 2.815f},
      // Rising at 0.25 beside the lower block, its top 0.03 below the seam.
      {"rising beside a wall past a seam", {-1.21f, 0.37f}, {0, 0.25f}, 0.87f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Engine e{EngineOptions{}};
    for (float y : {0.0f, 1.6f}) {
      Object* block = e.CreateObject("block");
      block->SetPosition({0, y, 0});
      block->AddComponent<BoxCollider>(Vec2{1.6f, 1.6f});
    }
    Object* box = e.CreateObject("box");
    box->SetPosition({k.start.x, k.start.y, 0});
    auto* rb = box->AddComponent<Rigidbody>();
    rb->SetFixedRotation(true);
    box->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f});
    const bool moved = k.velocity.x != 0 || k.velocity.y != 0;
    if (moved) rb->SetGravityScale(0);
    for (int i = 0; i < 100; ++i) {
      if (moved) rb->SetVelocity(k.velocity);
      e.Frame(0.02);
    }
    if (k.endY < 0) {
      EXPECT_LT(box->position().y, k.endY);
    } else {
      EXPECT_NEAR(box->position().y, k.endY, 0.01f);
    }
  }
}

TEST_F(PhysicsTest, RebuiltFixtureKeepsTouchingWithoutNewEvents) {
  struct Case {
    const char* name;
    float zoneX;
    std::vector<std::string> afterFlip;  // folded, what the child hears in the steps after
  };
  const Case cases[] = {
      {"mirroring keeps the child inside the zone", 0, {"trigger stay zone x3"}},
      {"mirroring takes the child out of the zone", 1, {"trigger exit zone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e{EngineOptions{}};
    e.physics().SetGravity({0, 0});
    std::vector<Heard> heard;
    Object* zone = e.CreateObject("zone");
    zone->SetPosition({c.zoneX, 0, 0});
    zone->AddComponent<BoxCollider>(Vec2{0.6f, 0.6f})->SetTrigger(true);
    Object* man = e.CreateObject("MAN1");
    man->AddComponent<Rigidbody>();
    Object* stick = e.CreateObject("Stick", man);
    stick->SetLocalPosition({c.zoneX, 0, 0});
    stick->AddComponent<BoxCollider>(Vec2{0.2f, 0.2f});
    stick->AddComponent<ContactLog>(&heard);
    for (int i = 0; i < 3; ++i) e.Frame(0.02);
    EXPECT_THAT(Folded(Story(heard, "Stick")),
                ElementsAre("trigger enter zone", "trigger stay zone x3"));
    heard.clear();
    man->SetLocalScale({-1, 1, 1});
    for (int i = 0; i < 3; ++i) e.Frame(0.02);
    EXPECT_EQ(Folded(Story(heard, "Stick")), c.afterFlip);
  }
}

TEST_F(PhysicsTest, TriggerFlagAndEnabledStateChangeAtRuntime) {
  Object* ground = Block("ground", {0, 0});
  Object* box = Body("box", {0, 1.25f});
  Listen(box);
  Run(0.5);
  ASSERT_THAT(Story(log, "box"), ElementsAre("collision enter ground"));
  EXPECT_NEAR(box->position().y, 1.2f, 0.03f);

  // Passable now: the solid contact ends, a trigger contact begins, the box falls through.
  auto* groundCollider = ground->GetComponent<BoxCollider>();
  groundCollider->SetTrigger(true);
  EXPECT_TRUE(groundCollider->isTrigger());
  Run(1);
  EXPECT_LT(box->position().y, -1.5f);
  const auto folded = Folded(Story(log, "box"));
  ASSERT_EQ(folded.size(), 5u);
  EXPECT_EQ(folded[1], "collision exit ground");
  EXPECT_EQ(folded[2], "trigger enter ground");
  EXPECT_EQ(folded[4], "trigger exit ground");

  // Switched off, a collider is neither simulated nor found; switched on, it is again.
  EXPECT_THAT(Names(physics().PointQuery({0, 0})), ElementsAre("ground"));
  groundCollider->SetEnabled(false);
  EXPECT_FALSE(groundCollider->simulated());
  EXPECT_THAT(physics().PointQuery({0, 0}), IsEmpty());
  EXPECT_EQ(physics().fixtureCount(), 1u);
  groundCollider->SetEnabled(true);
  EXPECT_THAT(Names(physics().PointQuery({0, 0})), ElementsAre("ground"));

  // A disabled Rigidbody leaves its colliders dormant.
  auto* rb = box->GetComponent<Rigidbody>();
  const Vec2 at = box->position().xy();
  EXPECT_THAT(Names(physics().PointQuery(at)), ElementsAre("box"));
  rb->SetEnabled(false);
  EXPECT_THAT(physics().PointQuery(at), IsEmpty());
  EXPECT_FALSE(box->GetComponent<BoxCollider>()->simulated());
  rb->SetEnabled(true);
  EXPECT_THAT(Names(physics().PointQuery(at)), ElementsAre("box"));
}

TEST_F(PhysicsTest, HandlersMayDestroyHideOrDisableDuringDispatch) {
  enum class Act {
    HideOther,
    DestroyOther,
    DestroyOtherNow,
    DisableOther,
    HideSelf,
    DisableSelf,
    DestroySelfNow
  };
  struct Case {
    const char* name;
    Act act;
    bool onSelf;       // the zone acts on itself, not on the mover it met
    bool restOfFrame;  // the victim still answers until the end of the frame
    bool endHeard;     // destroyed: the colliders it touched hear their pair end
  };
  const Case cases[] = {
      {"hide the other", Act::HideOther, false, false, false},
      {"destroy the other at frame end", Act::DestroyOther, false, true, true},
      {"destroy the other at once", Act::DestroyOtherNow, false, false, true},
      {"switch off the other's collider", Act::DisableOther, false, false, false},
      {"hide itself", Act::HideSelf, true, false, false},
      {"switch off its own collider", Act::DisableSelf, true, false, false},
      {"destroy itself at once", Act::DestroySelfNow, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e{EngineOptions{}};
    e.physics().SetGravity({0, 0});
    std::vector<Heard> heard;
    Object* zone = e.CreateObject("zone");
    zone->AddComponent<BoxCollider>(Vec2{3.2f, 3.2f})->SetTrigger(true);
    for (const char* name : {"a", "b"}) {
      Object* m = e.CreateObject(name);
      m->SetPosition({name[0] == 'a' ? -0.5f : 0.5f, 0, 0});
      m->AddComponent<Rigidbody>();
      m->AddComponent<BoxCollider>(Vec2{0.4f, 0.4f});
      m->AddComponent<ContactLog>(&heard);
    }
    std::string victim;
    uint64_t actFrame = 0;
    size_t actIndex = 0;  // log entries after this one came after the action
    auto* zoneLog = zone->AddComponent<ContactLog>(&heard);
    zoneLog->react = [&](ContactLog& self, const std::string& what, Collider& other) {
      if (what != "trigger enter" || !victim.empty()) return;
      victim = other.object().name;
      actFrame = self.engine().frameCount();
      actIndex = heard.size();
      switch (c.act) {
        case Act::HideOther:
          other.object().SetActive(false);
          break;
        case Act::DestroyOther:
          e.Destroy(other.gameObject());
          break;
        case Act::DestroyOtherNow:
          e.DestroyImmediate(other.gameObject());
          break;
        case Act::DisableOther:
          other.SetEnabled(false);
          break;
        case Act::HideSelf:
          self.object().SetActive(false);
          break;
        case Act::DisableSelf:
          self.object().GetComponent<BoxCollider>()->SetEnabled(false);
          break;
        case Act::DestroySelfNow:
          e.DestroyImmediate(self.gameObject());  // nothing of `self` is used after this
          break;
      }
    };
    for (int i = 0; i < 5; ++i) e.Frame(0.02);
    ASSERT_FALSE(victim.empty());
    const std::string survivor = victim == "a" ? "b" : "a";
    const std::string gone = c.onSelf ? "zone" : victim;
    size_t ends = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
      const Heard& h = heard[i];
      if (h.what.find("exit") != std::string::npos) {
        // Only a destroyed collider's partners hear an end, and only of the pair with it.
        EXPECT_TRUE(c.endHeard) << "a switched-off or hidden pair ends silently: " << h.what;
        EXPECT_EQ(h.other, gone);
        EXPECT_NE(h.who, gone);
        ++ends;
        continue;
      }
      if (i < actIndex || (c.restOfFrame && h.frame == actFrame)) continue;
      EXPECT_TRUE(h.who != gone && h.other != gone)
          << "after the action: " << h.who << " " << h.what << " " << h.other;
    }
    const bool zoneGoesOn = !c.onSelf;
    const auto zoneHearsSurvivorLater =
        std::any_of(heard.begin(), heard.end(), [&](const Heard& h) {
          return h.who == "zone" && h.other == survivor && h.frame > actFrame;
        });
    EXPECT_EQ(zoneHearsSurvivorLater, zoneGoesOn);
    const auto survivorHearsLater = std::any_of(heard.begin(), heard.end(), [&](const Heard& h) {
      return h.who == survivor && h.frame > actFrame;
    });
    EXPECT_EQ(survivorHearsLater, zoneGoesOn);
    EXPECT_EQ(e.physics().touchingPairCount(), zoneGoesOn ? 1u : 0u);
    EXPECT_EQ(ends, c.endHeard ? (c.onSelf ? 2u : 1u) : 0u);
  }
}

// ------------------------------------------------------------------ queries

class QueryTest : public PhysicsTest {
 protected:
  void SetUp() override {
    Block("b0", {0, 0});
    Block("b1", {1.6f, 0});
    Block("b2", {3.2f, 0});
    Block("leaf", {1.6f, 1.6f}, {1.6f, 1.6f}, true);
    Object* ball = engine.CreateObject("ball");
    ball->SetPosition({0, 3.2f, 0});
    ball->AddComponent<CircleCollider>(0.5f);
    Block("ghost", {3.2f, 1.6f})->GetComponent<BoxCollider>()->SetEnabled(false);
    Block("hidden", {0, -1.6f})->SetActive(false);
  }
};

TEST_F(QueryTest, PointBoxCircleAreaAndSweepFindRealShapeOverlaps) {
  using Query = std::function<std::vector<Collider*>(const Physics&)>;
  struct Case {
    const char* name;
    Query query;
    std::vector<std::string> expected;  // in any order
  };
  const Case cases[] = {
      {"point at a cell centre hits only that cell",
       [](const Physics& p) {
         return p.PointQuery({1.6f, 0});
       },
       {"b1"}},
      {"point on a shared edge hits both cells",
       [](const Physics& p) {
         return p.PointQuery({0.8f, 0});
       },
       {"b0", "b1"}},
      {"point in a trigger",
       [](const Physics& p) {
         return p.PointQuery({1.6f, 1.6f});
       },
       {"leaf"}},
      {"point in a circle",
       [](const Physics& p) {
         return p.PointQuery({0, 2.8f});
       },
       {"ball"}},
      {"point in the circle's box but outside the circle",
       [](const Physics& p) {
         return p.PointQuery({0.45f, 3.65f});
       },
       {}},
      {"point on a switched-off collider",
       [](const Physics& p) {
         return p.PointQuery({3.2f, 1.6f});
       },
       {}},
      {"point on a hidden object",
       [](const Physics& p) {
         return p.PointQuery({0, -1.6f});
       },
       {}},
      {"cell probe",
       [](const Physics& p) {
         return p.OverlapCircle({3.2f, 0}, 0.1f);
       },
       {"b2"}},
      {"circle near a corner, apart from it",
       [](const Physics& p) {
         return p.OverlapCircle({-1.3f, 1.3f}, 0.6f);
       },
       {}},
      {"circle over a corner",
       [](const Physics& p) {
         return p.OverlapCircle({-1.1f, 1.1f}, 0.6f);
       },
       {"b0"}},
      {"small box in a cell",
       [](const Physics& p) {
         return p.OverlapBox({1.6f, 0}, {0.3f, 0.3f});
       },
       {"b1"}},
      {"box over a shared corner",
       [](const Physics& p) {
         return p.OverlapBox({0.8f, 0.8f}, {0.3f, 0.3f});
       },
       {"b0", "b1", "leaf"}},
      {"turned box near a corner, apart from it",
       [](const Physics& p) {
         return p.OverlapBox({-1.35f, 1.35f}, {1, 1}, 45);
       },
       {}},
      {"turned box reaching into a cell only when turned",
       [](const Physics& p) {
         return p.OverlapBox({-1.4f, 0}, {1, 1}, 45);
       },
       {"b0"}},
      {"horizontal segment",
       [](const Physics& p) {
         return p.OverlapArea({-1.6f, 0}, {1.6f, 0});
       },
       {"b0", "b1"}},
      {"area",
       [](const Physics& p) {
         return p.OverlapArea({4.0f, 0.5f}, {2.5f, -0.5f});
       },
       {"b2"}},
      {"zero-direction sweep collects what overlaps the box",
       [](const Physics& p) {
         return p.BoxCast({1.6f, 0.85f}, {0.5f, 0.1f}, 0, {0, 0});
       },
       {"b1", "leaf"}},
      {"short sweep",
       [](const Physics& p) {
         return p.BoxCast({-5, 0}, {0.2f, 0.2f}, 0, {1, 0}, 3);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(Names(c.query(physics())), UnorderedElementsAreArray(c.expected));
  }
  EXPECT_THAT(Names(physics().BoxCast({-5, 0}, {0.2f, 0.2f}, 0, {2, 0}, 10)),
              ElementsAre("b0", "b1", "b2"));  // nearest first
  EXPECT_EQ(physics().PointQueryFirst({5, 5}), nullptr);
  EXPECT_EQ(physics().OverlapCircleFirst({0, 0}, 0.1f)->object().name, "b0");
}

TEST_F(QueryTest, LayerMaskLeavesOutLayerTwoByDefault) {
  for (int layer : {2, 5}) {
    Object* o = Block("layer" + std::to_string(layer), {0, 0}, {1, 1});
    o->layer = layer;  // the mask reads the layer at query time
  }
  EXPECT_THAT(Names(physics().PointQuery({0, 0})), UnorderedElementsAreArray({"b0", "layer5"}));
  EXPECT_THAT(Names(physics().OverlapCircle({0, 0}, 0.1f)),
              UnorderedElementsAreArray({"b0", "layer5"}));
  EXPECT_THAT(Names(physics().OverlapBox({0, 0}, {0.2f, 0.2f}, 0, 1 << 2)), ElementsAre("layer2"));
  EXPECT_THAT(Names(physics().PointQuery({0, 0}, -1)),
              UnorderedElementsAreArray({"b0", "layer2", "layer5"}));
  EXPECT_THAT(physics().PointQuery({0, 0}, 0), IsEmpty());
}

TEST(PhysicsUiTest, UiHitBoxesAreFoundByThePointQueryFirstTopmostFirst) {
  for (const bool withCamera : {false, true}) {
    SCOPED_TRACE(withCamera ? "main camera away from the origin" : "no camera: world = screen");
    Engine engine{EngineOptions{}};
    Physics& physics = engine.physics();
    if (withCamera) {
      Object* cam = engine.CreateObject("Main Camera");
      cam->tag = "MainCamera";
      cam->SetPosition({30, -12, -10});
      cam->AddComponent<Camera>();
      ASSERT_NE(engine.WorldToScreen({0, 0}), Vec2(0, 0));
    }
    Object* panel = engine.CreateObject("panel");
    auto* panelRect = panel->AddComponent<RectTransform>();
    Anchor(*panelRect, {0.5f, 0.5f}, {0, 0}, {400, 200});
    panel->AddComponent<BoxCollider>();
    Object* button = engine.CreateObject("InvSlot0", panel);
    Anchor(*button->AddComponent<RectTransform>(), {0.5f, 0.5f}, {-100, 0}, {80, 80});
    button->AddComponent<BoxCollider>();
    Object* over = engine.CreateObject("over", panel);  // a later sibling, drawn above
    Anchor(*over->AddComponent<RectTransform>(), {0.5f, 0.5f}, {-100, 0}, {80, 80});
    over->AddComponent<BoxCollider>();
    EXPECT_EQ(physics.fixtureCount(), 0u);  // not simulated
    EXPECT_EQ(physics.uiColliderCount(), 3u);
    EXPECT_TRUE(button->GetComponent<BoxCollider>()->isUi());

    const Rect r = button->GetComponent<RectTransform>()->ScreenRect();
    const Vec2 onButton = engine.ScreenToWorld({r.x + r.w / 2, r.y + r.h / 2});
    Object* world = engine.CreateObject("world");
    world->SetPosition({onButton.x, onButton.y, 0});
    world->AddComponent<BoxCollider>(Vec2{0.5f, 0.5f});
    EXPECT_THAT(Names(physics.PointQuery(onButton)),
                ElementsAre("over", "InvSlot0", "panel", "world"));
    // Only the point query sees hit boxes.
    EXPECT_THAT(Names(physics.OverlapCircle(onButton, 0.1f)), ElementsAre("world"));

    const Rect pr = panelRect->ScreenRect();
    const Vec2 panelOnly = engine.ScreenToWorld({pr.x + pr.w - 5, pr.y + 5});
    EXPECT_THAT(Names(physics.PointQuery(panelOnly)), ElementsAre("panel"));
    const Vec2 outside = engine.ScreenToWorld({pr.x - 5, pr.y - 5});
    EXPECT_THAT(physics.PointQuery(outside), IsEmpty());

    over->SetActive(false);
    button->layer = 2;
    EXPECT_THAT(Names(physics.PointQuery(onButton)), ElementsAre("panel", "world"));
    const Rect bounds = panel->GetComponent<BoxCollider>()->Bounds();
    const Vec2 a = engine.ScreenToWorld({pr.x, pr.y});
    const Vec2 b = engine.ScreenToWorld({pr.x + pr.w, pr.y + pr.h});
    EXPECT_NEAR(bounds.x, std::min(a.x, b.x), 1e-3f);
    EXPECT_NEAR(bounds.y, std::min(a.y, b.y), 1e-3f);
    EXPECT_NEAR(bounds.w, std::abs(b.x - a.x), 1e-3f);
    EXPECT_NEAR(bounds.h, std::abs(b.y - a.y), 1e-3f);
  }
}

// ------------------------------------------------------------------ static chunks and copies

TEST_F(PhysicsTest, StaticBlocksShareOneBodyPerChunk) {
  engine.BeginBuild();
  for (int x = 0; x < 50; ++x) {
    for (int y = 0; y < 40; ++y) Block("dirt(Clone)", {x * 1.6f, -y * 1.6f});
  }
  engine.EndBuild();
  EXPECT_EQ(physics().fixtureCount(), 2000u);
  // 50 x 40 cells cover at most 5 x 4 chunks of 16 x 16.
  EXPECT_LE(physics().chunkCount(), 20u);
  EXPECT_GE(physics().chunkCount(), 12u);
  EXPECT_EQ(physics().bodyCount(), physics().chunkCount());

  // Moved by code, a block's fixture goes to the chunk of its new place.
  Object* moved = Block("moved", {0, 50});
  const size_t chunks = physics().chunkCount();
  EXPECT_EQ(chunks, physics().bodyCount());
  moved->SetPosition({200, 50, 0});
  EXPECT_EQ(physics().chunkCount(), chunks);  // the old chunk emptied, a new one made
  EXPECT_THAT(physics().PointQuery({0, 50}), IsEmpty());
  EXPECT_THAT(Names(physics().PointQuery({200, 50})), ElementsAre("moved"));
  const Rect b = moved->GetComponent<BoxCollider>()->Bounds();
  EXPECT_NEAR(b.x, 199.2f, 1e-3f);
  EXPECT_NEAR(b.y, 49.2f, 1e-3f);
  EXPECT_NEAR(b.w, 1.6f, 1e-3f);

  for (Object* root : engine.Roots()) engine.DestroyImmediate(root);
  EXPECT_EQ(physics().bodyCount(), 0u);
  EXPECT_EQ(physics().fixtureCount(), 0u);
}

TEST_F(PhysicsTest, CopiesOfATemplateGetTheirOwnFixtures) {
  Object* templ = Block("stone", {0, 0});
  templ->GetComponent<BoxCollider>()->SetTrigger(true);
  templ->SetActive(false);  // templates lie hidden
  EXPECT_EQ(physics().fixtureCount(), 0u);

  Object* a = engine.Instantiate(*templ, Vec3{1.6f, 0, 0});
  Object* b = engine.Instantiate(*templ, Vec3{3.2f, 0, 0});
  EXPECT_FALSE(a->activeSelf());
  a->SetActive(true);
  b->SetActive(true);
  EXPECT_EQ(physics().fixtureCount(), 2u);
  EXPECT_TRUE(a->GetComponent<BoxCollider>()->isTrigger());
  EXPECT_THAT(Names(physics().PointQuery({1.6f, 0})), ElementsAre("stone(Clone)"));
  EXPECT_THAT(physics().PointQuery({0, 0}), IsEmpty());

  engine.DestroyImmediate(a);
  EXPECT_EQ(physics().fixtureCount(), 1u);
  EXPECT_THAT(physics().PointQuery({1.6f, 0}), IsEmpty());
  EXPECT_EQ(physics().PointQueryFirst({3.2f, 0}), b->GetComponent<BoxCollider>());
}

}  // namespace

// ------------------------------------------------------------------ scene loads

// Makes a block where its object stood when its object is destroyed (a teardown that creates).
class LeavesABlock : public Component {
 public:
  COMPONENT_CLONE(LeavesABlock)
  void OnDestroy() override {
    Object* o = engine().CreateObject("Left");
    o->SetPosition(object().position());
    o->AddComponent<BoxCollider>(Vec2{1.6f, 1.6f});
  }
};

// Asks the physics what lies at its object's place as its object goes.
class AsksAsItGoes : public Component {
 public:
  COMPONENT_CLONE(AsksAsItGoes)
  explicit AsksAsItGoes(std::vector<std::string>* seen) : seen_(seen) {}
  void OnDestroy() override {
    for (const Collider* c : engine().physics().PointQuery(object().position().xy()))
      seen_->push_back(c->object().name);
  }

 private:
  std::vector<std::string>* seen_;
};

// A scene load ends every contact silently, however big the scene, whether it has seen a physics
// step, and whether a body survives it or a collider is made while it goes; the next scene and the
// survivor simulate as before, and nothing that went is found by a query.
TEST_F(PhysicsTest, ASceneLoadEndsEveryContactSilentlyAndTheNextSceneSimulates) {
  struct Case {
    const char* name;
    int framesBefore;
    bool survivor;  // a falling body marked to survive the load
    bool leaver;    // a block whose destruction makes a new block at its place
  };
  const std::vector<Case> cases = {
      {"before any step", 0, false, false},
      {"after a few frames", 3, false, false},
      {"with a body that stays", 3, true, false},
      {"with a block made while tearing down", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e{EngineOptions{}};
    std::vector<Heard> heard;
    std::vector<std::string> seen;
    e.RegisterScene("Next", [&heard](Engine& en) {
      Object* floor = en.CreateObject("Floor");
      floor->SetPosition({0, -8, 0});
      floor->AddComponent<BoxCollider>(Vec2{40, 1.6f});
      Object* box = en.CreateObject("Box");
      box->SetPosition({-6, -4, 0});
      box->AddComponent<Rigidbody>()->SetFixedRotation(true);
      box->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f});
      box->AddComponent<ContactLog>(&heard);
    });
    // The old scene: 2,000 blocks over several chunks, a body resting on them, a block that asks
    // the physics what is left where it stood as it goes.
    for (int i = 0; i < 2000; ++i) {
      Object* b = e.CreateObject("Old");
      b->SetPosition({(i % 100 - 50) * 1.6f, -(i / 100) * 1.6f - 1.6f, 0});
      b->AddComponent<BoxCollider>(Vec2{1.6f, 1.6f});
      if (i == 10) b->AddComponent<AsksAsItGoes>(&seen);
      if (i == 20 && c.leaver) b->AddComponent<LeavesABlock>();
    }
    Object* resting = e.CreateObject("Resting");
    resting->SetPosition({0, 0.4f, 0});
    resting->AddComponent<Rigidbody>();
    resting->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f});
    resting->AddComponent<ContactLog>(&heard);
    if (c.survivor) {
      Object* s = e.CreateObject("Survivor");
      s->SetPosition({6, 2, 0});
      s->AddComponent<Rigidbody>()->SetFixedRotation(true);
      s->AddComponent<BoxCollider>(Vec2{0.8f, 0.8f});
      s->AddComponent<ContactLog>(&heard);
      e.DontDestroyOnLoad(s);
    }
    for (int i = 0; i < c.framesBefore; ++i) e.Frame(kFrame);
    heard.clear();

    ASSERT_TRUE(e.LoadSceneNow("Next"));
    EXPECT_THAT(heard, ::testing::IsEmpty());
    EXPECT_THAT(seen, ::testing::IsEmpty());
    const size_t fixtures = 2u + (c.survivor ? 1 : 0) + (c.leaver ? 1 : 0);
    EXPECT_EQ(e.physics().fixtureCount(), fixtures);
    EXPECT_EQ(e.physics().touchingPairCount(), 0u);
    EXPECT_TRUE(e.physics().PointQuery({0, -1.6f}).empty());
    EXPECT_THAT(Names(e.physics().PointQuery({-6, -8})), ::testing::ElementsAre("Floor"));
    if (c.leaver) {
      EXPECT_THAT(Names(e.physics().PointQuery({-48, -1.6f})), ::testing::ElementsAre("Left"));
    }

    for (int i = 0; i < 120; ++i) e.Frame(kFrame);
    std::vector<std::string> expected = {"collision enter Floor"};
    EXPECT_EQ(Story(heard, "Box"), expected);
    if (c.survivor) {
      EXPECT_EQ(Story(heard, "Survivor"), expected);
    }
    EXPECT_NEAR(e.FindByName("Box")->position().y, -8 + 0.8f + 0.4f, 0.05f);
  }
}
