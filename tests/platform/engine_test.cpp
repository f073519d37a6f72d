// Object model, lifecycle, copies, destruction, weak handles, scenes and timed routines.
#include "platform/objects/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_world.h"
#include "platform/render/sprite_renderer.h"

namespace {

// Records every lifecycle step it sees, prefixed with its label.
class Probe : public Behaviour {
 public:
  COMPONENT_CLONE(Probe)
  explicit Probe(std::vector<std::string>* log = nullptr, std::string label = "p")
      : log_(log), label_(std::move(label)) {}
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void OnDisable() override { Log("OnDisable"); }
  void Start() override { Log("Start"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDestroy() override { Log("OnDestroy"); }
  std::vector<std::string>* log_;
  std::string label_;

 private:
  void Log(const char* what) {
    if (log_) log_->push_back(label_ + ":" + what);
  }
};

class Early : public Probe {
 public:
  COMPONENT_CLONE(Early)
  using Probe::Probe;
  int ExecutionOrder() const override { return -100; }
};

// Counts ticks of a repeating routine that waits `period` seconds.
class Ticker : public Behaviour {
 public:
  COMPONENT_CLONE(Ticker)
  explicit Ticker(double period = 0.25) : period_(period) {}
  void Awake() override { StartRoutine(Tick()); }
  Routine Tick() {
    co_await Wait{period_};
    ++ticks;
    StartRoutine(Tick());  // a repeating behaviour restarts itself
  }
  int ticks = 0;
  double period_;
};

// A routine that hides its own object while it runs.
class SelfHider : public Behaviour {
 public:
  COMPONENT_CLONE(SelfHider)
  void Awake() override { StartRoutine(Run()); }
  Routine Run() {
    co_await Wait{0.1};
    ++steps;
    object().SetActive(false);
    co_await Wait{0.1};
    ++steps;  // must never run
  }
  int steps = 0;
};

constexpr double kDt = 1.0 / 60.0;

void RunFor(Engine& e, double seconds) {
  const int frames = static_cast<int>(std::lround(seconds / kDt));
  for (int i = 0; i < frames; ++i) e.Frame(kDt);
}

TEST(ObjectModel, ChildrenLookupAndWorldTransform) {
  Engine e;
  Object* root = e.CreateObject("root");
  Object* a = e.CreateObject("a", root);
  Object* b = e.CreateObject("b", a);
  root->SetPosition({10, 5, 0});
  root->SetLocalScale({-2, 1, 1});
  a->SetLocalPosition({1, 0, 0});
  b->SetLocalPosition({0, 2, -5});
  EXPECT_EQ(root->child(0), a);
  EXPECT_EQ(root->child(1), nullptr);
  EXPECT_EQ(root->ChildAt({0, 0}), b);
  EXPECT_EQ(root->ChildAt({0, 1}), nullptr);
  EXPECT_EQ(root->Find("a/b"), b);
  EXPECT_EQ(root->Find("a/c"), nullptr);
  // A mirrored parent mirrors the child's offset.
  EXPECT_FLOAT_EQ(a->position().x, 8);
  EXPECT_FLOAT_EQ(b->position().y, 7);
  EXPECT_FLOAT_EQ(b->position().z, -5);
  b->SetPosition({0, 0, 0});
  EXPECT_FLOAT_EQ(b->position().x, 0);
  EXPECT_FLOAT_EQ(b->position().y, 0);
  EXPECT_FLOAT_EQ(b->localPosition().x, 4);  // (0 - 10) / -2 - 1
  // positionXY is position() without the depth, to the bit, under a turned parent too.
  a->SetLocalRotation(30);
  b->SetLocalPosition({0.3f, 2.7f, -5});
  for (const Object* o : {root, a, b}) {
    EXPECT_EQ(o->positionXY().x, o->position().x) << o->name;
    EXPECT_EQ(o->positionXY().y, o->position().y) << o->name;
  }
}

// Most objects keep the default scale and rotation without storing them: whatever is set must
// read back to the bit, through copies, reparenting and a return to the default.
TEST(ObjectModel, ScaleAndRotationReadBackAsSetThroughCopiesAndReparenting) {
  Engine e;
  Object* plain = e.CreateObject("plain");
  EXPECT_EQ(plain->localScale().x, 1);
  EXPECT_EQ(plain->localRotation(), 0);

  Object* turned = e.CreateObject("turned");
  turned->SetLocalRotation(-0.0f);
  EXPECT_TRUE(std::signbit(turned->localRotation()));
  turned->SetLocalScale({-1, 2, 1});
  Object* copy = e.Instantiate(*turned, nullptr);
  EXPECT_TRUE(std::signbit(copy->localRotation()));
  EXPECT_EQ(copy->localScale().x, -1);
  EXPECT_EQ(copy->localScale().y, 2);
  copy->SetLocalScale({1, 1, 1});
  copy->SetLocalRotation(0);
  EXPECT_EQ(copy->localScale().x, 1);
  EXPECT_FALSE(std::signbit(copy->localRotation()));

  // Keeping its world pose under a scaled, turned parent gives the child the inverse of both.
  Object* parent = e.CreateObject("parent");
  parent->SetLocalScale({2, 4, 1});
  parent->SetLocalRotation(90);
  plain->SetParent(parent);
  EXPECT_FLOAT_EQ(plain->localScale().x, 0.5f);
  EXPECT_FLOAT_EQ(plain->localScale().y, 0.25f);
  EXPECT_FLOAT_EQ(plain->localRotation(), -90);
  EXPECT_FLOAT_EQ(plain->lossyScale().x, 1);
  EXPECT_FLOAT_EQ(plain->rotation(), 0);
}

TEST(ObjectModel, FindByTagIsInCreationOrderAndSkipsHidden) {
  Engine e;
  Object* first = e.CreateObject("first");
  Object* hidden = e.CreateObject("hidden");
  Object* second = e.CreateObject("second");
  for (Object* o : {first, hidden, second}) o->tag = "block";
  hidden->SetActive(false);
  EXPECT_EQ(e.FindObjectsWithTag("block"), (std::vector<Object*>{first, second}));
  EXPECT_EQ(e.FindWithTag("block"), first);
  EXPECT_EQ(e.FindWithTag("none"), nullptr);
}

TEST(Lifecycle, StepsRunInOrderAndStartBeforeFirstUpdate) {
  std::vector<std::string> log;  // outlives the engine, which logs as it shuts down
  Engine e;
  Object* o = e.CreateObject("o");
  o->AddComponent<Probe>(&log);
  EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
  e.Frame(kDt);
  EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start", "p:Update",
                                           "p:LateUpdate"}));
  log.clear();
  o->SetActive(false);
  e.Frame(kDt);
  o->SetActive(true);
  // Showing again enables, but neither wakes nor starts a second time.
  EXPECT_EQ(log, (std::vector<std::string>{"p:OnDisable", "p:OnEnable"}));
}

TEST(Lifecycle, SceneBuildWakesInExecutionOrderAfterTheWholeSceneExists) {
  std::vector<std::string> log;  // outlives the engine, which logs as it shuts down
  Engine e;
  e.RegisterScene("S", [&](Engine& en) {
    en.CreateObject("a")->AddComponent<Probe>(&log, "a");
    en.CreateObject("controller")->AddComponent<Early>(&log, "controller");
    EXPECT_TRUE(log.empty());  // nothing wakes while the scene is being built
  });
  ASSERT_TRUE(e.LoadSceneNow("S"));
  EXPECT_EQ(log, (std::vector<std::string>{"controller:Awake", "controller:OnEnable", "a:Awake",
                                           "a:OnEnable"}));
}

TEST(Lifecycle, DisabledComponentGetsNoUpdate) {
  std::vector<std::string> log;  // outlives the engine, which logs as it shuts down
  Engine e;
  Probe* p = e.CreateObject("o")->AddComponent<Probe>(&log);
  p->SetEnabled(false);
  log.clear();
  e.Frame(kDt);
  EXPECT_TRUE(log.empty());
  p->SetEnabled(true);
  e.Frame(kDt);
  EXPECT_EQ(log, (std::vector<std::string>{"p:OnEnable", "p:Start", "p:Update", "p:LateUpdate"}));
}

TEST(Templates, CopyIsNamedCloneKeepsActivationAndWakesWhenShown) {
  std::vector<std::string> log;  // outlives the engine, which logs as it shuts down
  Engine e;
  Object* templ = e.CreateObject("dirt");
  templ->tag = "block";
  e.CreateObject("child", templ)->SetLocalPosition({0, 1, 0});
  templ->AddComponent<Probe>(&log, "t");
  templ->SetActive(false);
  log.clear();

  Object* world = e.CreateObject("world");
  Object* copy = e.Instantiate(*templ, {3.2f, 1.6f, 0}, world);
  EXPECT_EQ(copy->name, "dirt(Clone)");
  EXPECT_EQ(copy->child(0)->name, "child");  // only the copied root gets the suffix
  EXPECT_EQ(copy->tag, "block");
  EXPECT_EQ(copy->parent(), world);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_FLOAT_EQ(copy->child(0)->position().y, 2.6f);
  EXPECT_TRUE(log.empty());  // a hidden copy's behaviour waits until it is shown
  copy->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"t:Awake", "t:OnEnable"}));
  EXPECT_NE(copy->GetComponent<Probe>(), templ->GetComponent<Probe>());
}

// A component that refers to an object inside its own hierarchy.
class Holder : public Component {
 public:
  COMPONENT_CLONE(Holder)
  void RemapReferences(const RefMap& map) override {
    inside = map.Map(inside);
    outside = map.Map(outside);
    self = map.Map(self);
  }
  ObjRef inside, outside, self;
};

TEST(Templates, ReferencesIntoTheTemplateFollowTheCopy) {
  Engine e;
  Object* other = e.CreateObject("other");
  Object* templ = e.CreateObject("t");
  Object* head = e.CreateObject("head", templ);
  auto* h = templ->AddComponent<Holder>();
  h->inside = head;
  h->outside = other;
  h->self = templ;
  Object* copy = e.Instantiate(*templ);
  auto* ch = copy->GetComponent<Holder>();
  EXPECT_EQ(ch->inside.get(), copy->child(0));
  EXPECT_EQ(ch->outside.get(), other);
  EXPECT_EQ(ch->self.get(), copy);
}

TEST(Templates, EveryObjectOfALargerTemplateMapsToItsOwnCopy) {
  // Each object of a deeper template holds references to every other one, to itself and to an
  // object outside: each copy must point into its own hierarchy at the same places.
  Engine e;
  Object* other = e.CreateObject("other");
  Object* templ = e.CreateObject("t");
  std::vector<Object*> parts{templ};
  for (size_t i = 0; i < 12; ++i)
    parts.push_back(e.CreateObject("p", parts[(i * 7) % parts.size()]));
  for (size_t i = 0; i < parts.size(); ++i) {
    auto* h = parts[i]->AddComponent<Holder>();
    h->inside = parts[(i * 5 + 3) % parts.size()];
    h->self = parts[i];
    h->outside = other;
  }
  // The copy's objects in the template's order, found by the same walk.
  const auto walk = [](Object* top) {
    std::vector<Object*> out{top};
    for (size_t at = 0; at < out.size(); ++at) {
      for (Object* c : out[at]->children()) out.push_back(c);
    }
    return out;
  };
  const std::vector<Object*> from = walk(templ);
  for (int copyNo = 0; copyNo < 2; ++copyNo) {
    const std::vector<Object*> to = walk(e.Instantiate(*templ));
    ASSERT_EQ(to.size(), from.size());
    for (size_t i = 0; i < from.size(); ++i) {
      const auto* src = from[i]->GetComponent<Holder>();
      const auto* got = to[i]->GetComponent<Holder>();
      const size_t insideAt = std::find(from.begin(), from.end(), src->inside.get()) - from.begin();
      EXPECT_EQ(got->inside.get(), to[insideAt]) << "object " << i;
      EXPECT_EQ(got->self.get(), to[i]) << "object " << i;
      EXPECT_EQ(got->outside.get(), other) << "object " << i;
    }
  }
}

TEST(Destruction, TakesEffectAtFrameEndAndHandlesReadAsNone) {
  std::vector<std::string> log;  // outlives the engine, which logs as it shuts down
  Engine e;
  Object* parent = e.CreateObject("parent");
  Object* o = e.CreateObject("o", parent);
  o->AddComponent<Probe>(&log);
  ObjRef ref = o;
  Ref<Probe> probe = o->GetComponent<Probe>();
  e.Destroy(o);
  EXPECT_TRUE(ref);  // still answers queries during this frame
  EXPECT_EQ(parent->childCount(), 1u);
  EXPECT_TRUE(o->destroyPending());
  e.Frame(kDt);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(probe);
  EXPECT_EQ(parent->childCount(), 0u);
  EXPECT_EQ(log.back(), "p:OnDestroy");
  // A new object in the freed slot is not mistaken for the old one.
  Object* fresh = e.CreateObject("fresh");
  EXPECT_FALSE(ref);
  EXPECT_TRUE(ObjRef(fresh));
}

// Destroys another hierarchy at once from its own OnDisable or OnDestroy.
class TakesAlong : public Probe {
 public:
  COMPONENT_CLONE(TakesAlong)
  TakesAlong(std::vector<std::string>* log, std::string label, ObjRef other, bool onDisable)
      : Probe(log, std::move(label)), other_(other), onDisable_(onDisable) {}
  void OnDisable() override {
    Probe::OnDisable();
    if (onDisable_) TakeAlong();
  }
  void OnDestroy() override {
    Probe::OnDestroy();
    if (!onDisable_) TakeAlong();
  }

 private:
  void TakeAlong() {
    if (Object* o = other_.get()) engine().DestroyImmediate(o);
  }
  ObjRef other_;
  bool onDisable_;
};

TEST(Destruction, ADestroyInsideADestroysHandlersFinishesBoth) {
  for (const bool onDisable : {true, false}) {
    SCOPED_TRACE(onDisable ? "from OnDisable" : "from OnDestroy");
    Engine e;
    std::vector<std::string> log;
    // The other hierarchy is larger, so its lists outgrow the outer call's.
    Object* other = e.CreateObject("other");
    for (int i = 0; i < 40; ++i)
      e.CreateObject("o" + std::to_string(i), other)->AddComponent<Probe>(&log, "o");
    Object* root = e.CreateObject("root");
    std::vector<ObjRef> outer;
    for (int i = 0; i < 3; ++i) {
      Object* c = e.CreateObject("c" + std::to_string(i), root);
      c->AddComponent<Probe>(&log, "c");
      outer.push_back(c);
    }
    Object* taker = e.CreateObject("taker", root->child(1));
    taker->AddComponent<TakesAlong>(&log, "t", ObjRef(other), onDisable);
    outer.push_back(taker);
    outer.push_back(root);
    e.Frame(kDt);
    log.clear();

    e.DestroyImmediate(root);
    EXPECT_EQ(e.objectCount(), 0u);
    for (const ObjRef& r : outer) EXPECT_FALSE(r);
    const auto count = [&](const std::string& entry) {
      return std::count(log.begin(), log.end(), entry);
    };
    EXPECT_EQ(count("c:OnDestroy"), 3);
    EXPECT_EQ(count("t:OnDestroy"), 1);
    EXPECT_EQ(count("o:OnDisable"), 40);
    EXPECT_EQ(count("o:OnDestroy"), 40);
    // The engine goes on as before: a fresh object, destroyed, leaves nothing behind.
    Object* fresh = e.CreateObject("fresh");
    fresh->AddComponent<Probe>(&log, "f");
    e.DestroyImmediate(fresh);
    EXPECT_EQ(e.objectCount(), 0u);
    EXPECT_EQ(log.back(), "f:OnDestroy");
  }
}

TEST(Destruction, WithDelayCountsGameTime) {
  Engine e;
  ObjRef ref = e.CreateObject("o");
  e.Destroy(ref.get(), 0.5f);
  RunFor(e, 0.45);
  EXPECT_TRUE(ref);
  e.SetTimeScale(0);
  RunFor(e, 2);
  EXPECT_TRUE(ref);  // paused: game time stands still
  e.SetTimeScale(1);
  RunFor(e, 0.1);
  EXPECT_FALSE(ref);
}

TEST(Destruction, DestroyingAParentDestroysChildren) {
  Engine e;
  Object* p = e.CreateObject("p");
  ObjRef c = e.CreateObject("c", p);
  e.Destroy(p);
  e.Frame(kDt);
  EXPECT_FALSE(c);
  EXPECT_EQ(e.objectCount(), 0u);
}

// ---------------------------------------------------------------- children's order

// A parent with children named c0, c1, ... in that order.
Object* MakeParent(Engine& e, int n, const std::string& name = "parent") {
  Object* p = e.CreateObject(name);
  for (int i = 0; i < n; ++i) e.CreateObject("c" + std::to_string(i), p);
  return p;
}

std::vector<std::string> Names(const Object& parent) {
  std::vector<std::string> out;
  for (const Object* c : parent.children()) out.push_back(c->name);
  return out;
}

// Names of c0 ... c(n-1) without the removed ones.
std::vector<std::string> Survivors(int n, const std::vector<int>& removed) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    if (std::find(removed.begin(), removed.end(), i) == removed.end())
      out.push_back("c" + std::to_string(i));
  }
  return out;
}

// Every view of the children agrees: the list, the count, lookup by index, each child's parent and
// its sibling index.
void ExpectConsistent(const Object& parent) {
  const std::vector<Object*>& kids = parent.children();
  ASSERT_EQ(parent.childCount(), kids.size());
  for (size_t i = 0; i < kids.size(); ++i) {
    ASSERT_NE(kids[i], nullptr) << i;
    EXPECT_EQ(parent.child(i), kids[i]) << i;
    EXPECT_EQ(kids[i]->parent(), &parent) << i;
    EXPECT_EQ(kids[i]->SiblingIndex(), static_cast<int>(i)) << kids[i]->name;
  }
  EXPECT_EQ(parent.child(kids.size()), nullptr);
}

enum class Removal { DestroyImmediate, DestroyAtFrameEnd, MoveAway };

TEST(ChildOrder, RemovalsKeepTheRestInOrder) {
  std::vector<int> mostOf200;  // enough holes that they are closed while the removals go on
  for (int i = 0; i < 200; ++i) {
    if (i % 5 != 2) mostOf200.push_back(i);
  }
  struct Case {
    const char* what;
    int n;
    std::vector<int> removed;  // in the order they are removed
  };
  const Case cases[] = {
      {"one from the middle", 10, {4}},
      {"the first", 10, {0}},
      {"the last", 10, {9}},
      {"scattered", 10, {6, 1, 8, 5}},
      {"a run at the end, last first", 10, {9, 8, 7}},
      {"a run at the end, first first", 10, {7, 8, 9}},
      {"all but one", 10, {0, 1, 2, 3, 4, 6, 7, 8, 9}},
      {"all", 10, {5, 0, 9, 1, 2, 3, 4, 6, 7, 8}},
      {"most of a large list", 200, mostOf200},
  };
  for (const Case& c : cases) {
    for (Removal how : {Removal::DestroyImmediate, Removal::DestroyAtFrameEnd, Removal::MoveAway}) {
      SCOPED_TRACE(std::string(c.what) + ", removal " + std::to_string(static_cast<int>(how)));
      Engine e;
      Object* parent = MakeParent(e, c.n);
      Object* elsewhere = MakeParent(e, 0, "elsewhere");
      const std::vector<Object*> all = parent->children();
      for (int i : c.removed) {
        Object* o = all[static_cast<size_t>(i)];
        if (how == Removal::DestroyImmediate) e.DestroyImmediate(o);
        if (how == Removal::DestroyAtFrameEnd) e.Destroy(o);
        if (how == Removal::MoveAway) o->SetParent(elsewhere);
      }
      if (how == Removal::DestroyAtFrameEnd) {
        EXPECT_EQ(parent->childCount(), static_cast<size_t>(c.n));  // not before the frame ends
        e.Frame(kDt);
      }
      const std::vector<std::string> expected = Survivors(c.n, c.removed);
      // Before anything reads the list in order: the count, and the last survivor's place.
      EXPECT_EQ(parent->childCount(), expected.size());
      if (!expected.empty()) {
        const Object* last = parent->Find(expected.back());
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->SiblingIndex(), static_cast<int>(expected.size()) - 1);
      }
      EXPECT_EQ(Names(*parent), expected);
      ExpectConsistent(*parent);
      if (how == Removal::MoveAway) {
        std::vector<std::string> moved;
        for (int i : c.removed) moved.push_back("c" + std::to_string(i));
        EXPECT_EQ(Names(*elsewhere), moved);
        ExpectConsistent(*elsewhere);
      } else {
        EXPECT_EQ(e.objectCount(), 2 + expected.size());
      }
      // The list goes on taking additions and removals.
      e.CreateObject("new", parent);
      std::vector<std::string> after = expected;
      if (!after.empty()) {
        e.DestroyImmediate(parent->child(0));
        after.erase(after.begin());
      }
      after.push_back("new");
      EXPECT_EQ(Names(*parent), after);
      ExpectConsistent(*parent);
    }
  }
}

// Counts the moves it hears of.
class MoveCounter : public Component {
 public:
  COMPONENT_CLONE(MoveCounter)
  void OnTransformChanged() override { ++moves; }
  int moves = 0;
};

// Every walk over a hierarchy sees the live children only, whatever state the list is in.
TEST(ChildOrder, WalksSeeOnlyLiveChildrenAfterRemovals) {
  struct Case {
    const char* what;
    std::function<void(Engine&, Object& parent)> walk;
  };
  const Case cases[] = {
      {"copy",
       [](Engine& e, Object& parent) {
         Object* copy = e.Instantiate(parent);
         EXPECT_EQ(Names(*copy), (std::vector<std::string>{"c0", "c2", "c4"}));
         ExpectConsistent(*copy);
         EXPECT_EQ(copy->Find("c4/g")->parent(), copy->child(2));
       }},
      {"move",
       [](Engine&, Object& parent) {
         parent.SetLocalPosition({5, 0, 0});
         for (const Object* c : parent.children()) {
           EXPECT_EQ(c->GetComponent<MoveCounter>()->moves, 1) << c->name;
           EXPECT_FLOAT_EQ(c->child(0)->position().x, 5);
         }
       }},
      {"hide and show",
       [](Engine&, Object& parent) {
         parent.SetActive(false);
         for (const Object* c : parent.children()) EXPECT_FALSE(c->activeInHierarchy()) << c->name;
         parent.SetActive(true);
         for (const Object* c : parent.children()) EXPECT_TRUE(c->activeInHierarchy()) << c->name;
       }},
      {"destroy the parent",
       [](Engine& e, Object& parent) {
         e.DestroyImmediate(&parent);
         EXPECT_EQ(e.objectCount(), 0u);  // grandchildren too
       }},
      {"lookups",
       [](Engine&, Object& parent) {
         EXPECT_EQ(parent.childCount(), 3u);
         EXPECT_EQ(parent.Find("c2")->SiblingIndex(), 1);
         EXPECT_EQ(parent.Find("c1"), nullptr);
         EXPECT_EQ(parent.ChildAt({2, 0}), parent.Find("c4/g"));
         EXPECT_EQ(parent.GetComponentInChildren<MoveCounter>(),
                   parent.child(0)->GetComponent<MoveCounter>());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    Object* parent = MakeParent(e, 5);
    for (Object* child : parent->children()) {
      child->AddComponent<MoveCounter>();
      e.CreateObject("g", child);
    }
    e.DestroyImmediate(parent->child(1));
    e.DestroyImmediate(parent->Find("c3"));
    c.walk(e, *parent);
  }
}

// Breaks a child of `parent` in Update and notes what the parent's list shows for the rest of the
// frame.
class Breaker : public Behaviour {
 public:
  COMPONENT_CLONE(Breaker)
  void Update() override {
    Object* victim = parent->child(1);
    engine().Destroy(victim);
    seen.push_back(Names(*parent));
    pending = victim->destroyPending() && victim->parent() == parent.get();
  }
  void LateUpdate() override {
    seen.push_back(Names(*parent));
    counts.push_back(parent->childCount());
  }
  ObjRef parent;
  std::vector<std::vector<std::string>> seen;
  std::vector<size_t> counts;
  bool pending = false;
};

TEST(ChildOrder, ADestroyedChildStaysInTheListUntilTheFrameEnds) {
  Engine e;
  Object* parent = MakeParent(e, 4);
  auto* breaker = e.CreateObject("breaker")->AddComponent<Breaker>();
  breaker->parent = parent;
  e.Frame(kDt);
  const std::vector<std::string> all{"c0", "c1", "c2", "c3"};
  EXPECT_EQ(breaker->seen, (std::vector<std::vector<std::string>>{all, all}));
  EXPECT_EQ(breaker->counts, std::vector<size_t>{4});
  EXPECT_TRUE(breaker->pending);
  EXPECT_EQ(Names(*parent), (std::vector<std::string>{"c0", "c2", "c3"}));
  ExpectConsistent(*parent);
}

TEST(ChildOrder, DestroyAndAddInOneFrame) {
  struct Case {
    const char* what;
    std::function<void(Engine&, Object& parent)> steps;
    std::vector<std::string> during;  // after the steps, before the frame ends
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"a block broken and one placed",
       [](Engine& e, Object& p) {
         e.Destroy(p.child(1));
         e.CreateObject("new", &p);
       },
       {"c0", "c1", "c2", "c3", "new"},
       {"c0", "c2", "c3", "new"}},
      {"the last broken and one placed after it",
       [](Engine& e, Object& p) {
         e.Destroy(p.child(3));
         e.CreateObject("new", &p);
       },
       {"c0", "c1", "c2", "c3", "new"},
       {"c0", "c1", "c2", "new"}},
      {"a doomed child moved to the end of its parent",
       [](Engine& e, Object& p) {
         Object* c1 = p.child(1);
         e.Destroy(c1);
         c1->SetParent(nullptr);
         c1->SetParent(&p);
         e.CreateObject("new", &p);
       },
       {"c0", "c2", "c3", "c1", "new"},
       {"c0", "c2", "c3", "new"}},
      {"removed at once, then one added and removed at once, then another",
       [](Engine& e, Object& p) {
         e.DestroyImmediate(p.child(1));
         e.DestroyImmediate(e.CreateObject("new", &p));
         e.CreateObject("newer", &p);
         e.Destroy(p.child(0));
       },
       {"c0", "c2", "c3", "newer"},
       {"c2", "c3", "newer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    Object* parent = MakeParent(e, 4);
    c.steps(e, *parent);
    EXPECT_EQ(parent->childCount(), c.during.size());
    EXPECT_EQ(Names(*parent), c.during);
    ExpectConsistent(*parent);
    e.Frame(kDt);
    EXPECT_EQ(parent->childCount(), c.after.size());
    EXPECT_EQ(Names(*parent), c.after);
    ExpectConsistent(*parent);
    EXPECT_EQ(e.objectCount(), 1 + c.after.size());
  }
}

TEST(ChildOrder, SetParentMovesToTheEndOfTheNewParent) {
  Engine e;
  Object* a = MakeParent(e, 5, "a");
  Object* b = MakeParent(e, 3, "b");
  Object* c1 = a->child(1);
  Object* c3 = a->child(3);
  c1->SetParent(b);
  EXPECT_EQ(c1->SiblingIndex(), 3);
  EXPECT_EQ(c3->SiblingIndex(), 2);
  EXPECT_EQ(Names(*a), (std::vector<std::string>{"c0", "c2", "c3", "c4"}));
  EXPECT_EQ(Names(*b), (std::vector<std::string>{"c0", "c1", "c2", "c1"}));
  ExpectConsistent(*a);
  ExpectConsistent(*b);

  c1->SetParent(a);           // back, at the end
  a->child(0)->SetParent(a);  // already there: stays in place
  EXPECT_EQ(Names(*a), (std::vector<std::string>{"c0", "c2", "c3", "c4", "c1"}));
  EXPECT_EQ(b->childCount(), 3u);
  ExpectConsistent(*a);
  ExpectConsistent(*b);

  c3->SetParent(nullptr);
  EXPECT_EQ(c3->parent(), nullptr);
  EXPECT_EQ(c3->SiblingIndex(), 0);
  EXPECT_EQ(Names(*a), (std::vector<std::string>{"c0", "c2", "c4", "c1"}));
  ExpectConsistent(*a);
  const std::vector<Object*> roots = e.Roots();
  EXPECT_NE(std::find(roots.begin(), roots.end(), c3), roots.end());
}

TEST(ChildOrder, ManyRemovalsInOneFrame) {
  Engine e;
  constexpr int kN = 3000;
  Object* world = MakeParent(e, kN, "world");
  std::vector<int> removed;
  for (int i = 0; i < kN; ++i) {
    if (i % 3 != 0 || i >= kN - 100) removed.push_back(i);  // most, and a run at the end
  }
  const std::vector<Object*> all = world->children();
  for (int i : removed) e.Destroy(all[static_cast<size_t>(i)]);
  // A block placed in the same frame, then one of the doomed moved off before the frame ends.
  e.CreateObject("placed", world);
  all[1]->SetParent(nullptr);
  e.Frame(kDt);
  std::vector<std::string> expected = Survivors(kN, removed);
  expected.push_back("placed");
  EXPECT_EQ(world->childCount(), expected.size());
  EXPECT_EQ(Names(*world), expected);
  ExpectConsistent(*world);
  EXPECT_EQ(e.objectCount(), 1 + expected.size());
}

TEST(Scenes, LoadingRemovesAllButSurvivors) {
  Engine e;
  e.RegisterScene("A", [](Engine& en) { en.CreateObject("fromA"); });
  e.RegisterScene("B", [](Engine& en) { en.CreateObject("fromB"); });
  e.LoadSceneNow("A");
  Object* keep = e.CreateObject("ads");
  e.DontDestroyOnLoad(keep);
  ObjRef fromA = e.FindByName("fromA");
  e.LoadScene("B");
  EXPECT_TRUE(fromA);  // a requested load happens at the end of the frame
  e.Frame(kDt);
  EXPECT_EQ(e.sceneName(), "B");
  EXPECT_FALSE(fromA);
  EXPECT_NE(e.FindByName("ads"), nullptr);
  EXPECT_NE(e.FindByName("fromB"), nullptr);
  EXPECT_FALSE(e.LoadSceneNow("nope"));
}

// A scene of many blocks (a sprite and a collider each) goes at once: the blocks hear nothing and
// their memory is freed over the next frames, while objects with anything else still hear their
// OnDisable and OnDestroy; the render world and physics keep only what stays.
TEST(Scenes, ALargeSceneGoesAtOnceAndEveryOneStillHearsWhatItMust) {
  Engine e;
  std::vector<std::string> log;
  constexpr int kBlocks = 10000;
  e.RegisterScene("Big", [&log](Engine& en) {
    for (int i = 0; i < kBlocks; ++i) {
      Object* b = en.CreateObject("Block");
      b->SetPosition({static_cast<float>(i % 100), static_cast<float>(i / 100), 0});
      b->AddComponent<SpriteRenderer>(Sprite::Solid("white", 16, 16, 0xffffffffu));
      b->AddComponent<BoxCollider>(Vec2{1, 1});
    }
    Object* listener = en.CreateObject("Listener");
    listener->AddComponent<SpriteRenderer>(Sprite::Solid("white", 16, 16, 0xffffffffu));
    listener->AddComponent<Probe>(&log, "listener");
  });
  e.RegisterScene("Small", [](Engine& en) {
    en.CreateObject("New")->AddComponent<SpriteRenderer>(
        Sprite::Solid("white", 16, 16, 0xffffffffu));
  });
  ASSERT_TRUE(e.LoadSceneNow("Big"));
  Object* kept = e.CreateObject("Kept");
  kept->AddComponent<SpriteRenderer>(Sprite::Solid("white", 16, 16, 0xffffffffu));
  e.DontDestroyOnLoad(kept);
  e.Frame(kDt);
  ObjRef block = e.FindByName("Block");
  log.clear();

  ASSERT_TRUE(e.LoadSceneNow("Small"));
  EXPECT_EQ(log, (std::vector<std::string>{"listener:OnDisable", "listener:OnDestroy"}));
  EXPECT_FALSE(block);
  EXPECT_EQ(e.objectCount(), 2u);
  EXPECT_EQ(e.physics().fixtureCount(), 0u);
  EXPECT_TRUE(e.physics().PointQuery({5, 5}).empty());
  e.renderWorld().CollectVisible({-1000, -1000, 2000, 2000});
  EXPECT_EQ(e.renderWorld().stats().registered, 2u);  // "Kept" and "New"
  EXPECT_EQ(e.renderWorld().stats().visible, 2u);
  EXPECT_EQ(e.objectsAwaitingFree(), size_t{kBlocks});
  int frames = 0;
  while (e.objectsAwaitingFree() > 0 && frames < 100) {
    e.Frame(kDt);
    ++frames;
  }
  EXPECT_EQ(e.objectsAwaitingFree(), 0u);
  EXPECT_GT(frames, 1);  // spread over frames, not all in the first
  // The kept sprite is still the render world's: it moves and hides as any other.
  kept->SetPosition({500, 500, 0});
  e.renderWorld().CollectVisible({-10, -10, 20, 20});
  EXPECT_EQ(e.renderWorld().stats().visible, 1u);
  kept->SetActive(false);
  e.renderWorld().CollectVisible({-1000, -1000, 2000, 2000});
  EXPECT_EQ(e.renderWorld().stats().registered, 1u);
}

TEST(Routines, WaitInGameTimeAndFreezeWhilePaused) {
  Engine e;
  auto* t = e.CreateObject("clock")->AddComponent<Ticker>(0.25);
  RunFor(e, 1.0);
  EXPECT_EQ(t->ticks, 4);  // 15 frames of 1/60 s make exactly one 0.25 s wait
  e.SetTimeScale(0);
  RunFor(e, 3.0);
  EXPECT_EQ(t->ticks, 4);
  EXPECT_EQ(e.deltaTime(), 0.0f);
  e.SetTimeScale(1);
  RunFor(e, 0.5);
  EXPECT_EQ(t->ticks, 6);
}

TEST(Routines, HidingEndsThemForGoodAndShowingDoesNotRestart) {
  Engine e;
  Object* o = e.CreateObject("o");
  auto* t = o->AddComponent<Ticker>(0.1);
  RunFor(e, 0.35);
  EXPECT_EQ(t->ticks, 3);
  o->SetActive(false);
  EXPECT_EQ(e.routineCount(), 0u);
  RunFor(e, 0.5);
  o->SetActive(true);
  RunFor(e, 0.5);
  EXPECT_EQ(t->ticks, 3);
}

TEST(Routines, ARoutineMayHideItsOwnObject) {
  Engine e;
  auto* s = e.CreateObject("o")->AddComponent<SelfHider>();
  RunFor(e, 0.5);
  EXPECT_EQ(s->steps, 1);
  EXPECT_EQ(e.routineCount(), 0u);
}

TEST(Routines, DestroyEndsThemAndHiddenObjectsStartNone) {
  Engine e;
  Object* o = e.CreateObject("o");
  o->AddComponent<Ticker>(0.1);
  e.Destroy(o);
  RunFor(e, 0.5);
  EXPECT_EQ(e.routineCount(), 0u);

  Object* hidden = e.CreateObject("hidden");
  hidden->SetActive(false);
  auto* t = hidden->AddComponent<Ticker>(0.1);  // no Awake while hidden
  t->StartRoutine(t->Tick());
  EXPECT_EQ(e.routineCount(), 0u);
}

TEST(Pause, FreezesPhysicsAndWaitsWhileFramesStillRun) {
  std::vector<std::string> log;
  Engine e;
  Object* box = e.CreateObject("box");
  box->SetPosition({0, 10, 0});
  box->AddComponent<Rigidbody>();
  box->AddComponent<BoxCollider>(Vec2{1, 1});
  e.CreateObject("probe")->AddComponent<Probe>(&log);
  RunFor(e, 0.2);
  const float fallen = box->position().y;
  EXPECT_LT(fallen, 10);
  e.SetTimeScale(0);
  log.clear();
  RunFor(e, 1);
  EXPECT_FLOAT_EQ(box->position().y, fallen);
  EXPECT_EQ(std::count(log.begin(), log.end(), "p:Update"), 60);
  e.SetTimeScale(1);
  RunFor(e, 0.2);
  EXPECT_LT(box->position().y, fallen);
}

// Runs actions after waits; `Later` waits once, `Every` in a loop. Its Update runs onUpdate.
class Actor : public Behaviour {
 public:
  COMPONENT_CLONE(Actor)
  void Update() override {
    if (onUpdate) onUpdate();
  }
  Routine Later(double wait, std::function<void()> action) {
    co_await Wait{wait};
    action();
  }
  Routine Every(double wait, std::function<void()> action) {
    while (true) {
      co_await Wait{wait};
      action();
    }
  }
  std::function<void()> onUpdate;
};

// A clock that ticks every `period` seconds, as a loop or by restarting itself, and records when.
class Clock : public Behaviour {
 public:
  COMPONENT_CLONE(Clock)
  Clock(double period, bool restarts) : period_(period), restarts_(restarts) {}
  void Awake() override { StartRoutine(restarts_ ? Once() : Loop()); }
  Routine Loop() {
    while (true) {
      co_await Wait{period_};
      times.push_back(engine().time());
    }
  }
  Routine Once() {
    co_await Wait{period_};
    times.push_back(engine().time());
    StartRoutine(Once());
  }
  std::vector<double> times;

 private:
  double period_;
  bool restarts_;
};

TEST(Routines, AChainOfWaitsKeepsTimeAtAnyFrameRate) {
  constexpr double kPeriod = 0.25;
  constexpr double kRun = 200.1;  // clear of a tick, so every frame rate sees the same ticks
  auto run = [&](double dt, bool restarts) {
    Engine e;
    auto* clock = e.CreateObject("clock")->AddComponent<Clock>(kPeriod, restarts);
    const long frames = std::lround(kRun / dt);
    for (long i = 0; i < frames; ++i) e.Frame(dt);
    return clock->times;
  };
  for (bool restarts : {false, true}) {
    const std::vector<double> reference = run(kDt, restarts);
    for (double dt : {1.0 / 30, 0.07, 0.1}) {
      SCOPED_TRACE(testing::Message() << "dt " << dt << (restarts ? " restarting" : " loop"));
      const std::vector<double> times = run(dt, restarts);
      ASSERT_EQ(times.size(), reference.size());
      // Tick k comes in the first frame that reaches k periods.
      for (size_t k = 1; k <= times.size(); ++k) {
        ASSERT_GE(times[k - 1], k * kPeriod - 1e-6) << "tick " << k;
        ASSERT_LT(times[k - 1], k * kPeriod + dt - 1e-6) << "tick " << k;
      }
    }
  }
}

TEST(Routines, AWaitCountsFromItsStarterOrFromNowOutsideRoutines) {
  // 10 frames a second: the loop is due at 0.25 and resumes at 0.3.
  Engine e;
  auto* a = e.CreateObject("a")->AddComponent<Actor>();
  double byRoutine = -1, byUpdate = -1;
  bool first = true;
  a->StartRoutine(a->Every(0.25, [&] {
    if (std::exchange(first, false))
      a->StartRoutine(a->Later(0.25, [&] { byRoutine = e.time(); }));  // due 0.25 + 0.25
  }));
  a->onUpdate = [&] {
    if (e.frameCount() == 4)
      a->StartRoutine(a->Later(0.25, [&] { byUpdate = e.time(); }));  // at 0.4: due 0.65
  };
  for (int i = 0; i < 10; ++i) e.Frame(0.1);
  EXPECT_NEAR(byRoutine, 0.5, 1e-6);
  EXPECT_NEAR(byUpdate, 0.7, 1e-6);
}

TEST(Routines, ALateRoutineResumesAtMostOncePerFrame) {
  for (double wait : {0.0, 0.03}) {
    SCOPED_TRACE(testing::Message() << "wait " << wait);
    Engine e;
    auto* a = e.CreateObject("a")->AddComponent<Actor>();
    std::vector<uint64_t> frames;
    a->StartRoutine(a->Every(wait, [&] { frames.push_back(e.frameCount()); }));
    for (int i = 0; i < 10; ++i) e.Frame(0.1);
    std::vector<uint64_t> each(10);
    std::iota(each.begin(), each.end(), 1);
    EXPECT_EQ(frames, each);
  }
}

TEST(Routines, DueInOneFrameTheyRunByDueTimeThenStartOrder) {
  Engine e;
  auto* a = e.CreateObject("a")->AddComponent<Actor>();
  std::vector<std::string> log;
  auto later = [&](double wait, const std::string& label) {
    a->StartRoutine(a->Later(wait, [&log, label] { log.push_back(label); }));
  };
  later(0.25, "a");
  later(0.21, "b");
  later(0.25, "c");
  later(0.29, "d");
  e.Frame(0.1);
  later(0.15, "e");  // due 0.25, started last
  e.Frame(0.1);
  EXPECT_TRUE(log.empty());
  e.Frame(0.1);  // all are due at 0.3
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c", "e", "d"}));
}

TEST(Routines, StoppingIsImmediateForARoutineDueInTheSameFrame) {
  Engine e;
  Object* x = e.CreateObject("x");
  Object* y = e.CreateObject("y");
  auto* ax = x->AddComponent<Actor>();
  auto* ay = y->AddComponent<Actor>();
  auto* ay2 = y->AddComponent<Actor>();
  int yRan = 0, y2Ran = 0;
  ax->StartRoutine(ax->Later(0.1, [&] { ay->StopAllRoutines(); }));
  ay->StartRoutine(ay->Later(0.1, [&] { ++yRan; }));
  ay2->StartRoutine(ay2->Later(0.1, [&] { ++y2Ran; }));
  ax->StartRoutine(ax->Later(0.2, [&] { y->SetActive(false); }));
  ay2->StartRoutine(ay2->Every(0.2, [&] { ++y2Ran; }));
  EXPECT_EQ(e.routineCount(), 5u);
  e.Frame(0.1);
  EXPECT_EQ(yRan, 0);   // stopped before its turn in the frame it was due
  EXPECT_EQ(y2Ran, 1);  // another component's routine on the same object runs
  EXPECT_EQ(e.routineCount(), 2u);
  e.Frame(0.1);
  EXPECT_EQ(y2Ran, 1);  // its object was hidden before its turn
  EXPECT_EQ(e.routineCount(), 0u);
}

class StartOnly : public Behaviour {
 public:
  COMPONENT_CLONE(StartOnly)
  void Start() override { ++starts; }
  int starts = 0;
};

class LateOnly : public Behaviour {
 public:
  COMPONENT_CLONE(LateOnly)
  void LateUpdate() override { ++lates; }
  int lates = 0;
};

// Acts on its lifecycle steps only.
class CreationOnly : public Behaviour {
 public:
  COMPONENT_CLONE(CreationOnly)
  explicit CreationOnly(std::vector<std::string>* log = nullptr) : log_(log) {}
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

 private:
  void Log(const char* what) {
    if (log_) log_->push_back(what);
  }
  std::vector<std::string>* log_;
};

TEST(Behaviours, OnlyThoseWithAPerFrameStepAreVisitedEveryFrame) {
  Engine e;
  Object* o = e.CreateObject("o");
  struct Case {
    const char* name;
    Component* c;
    bool perFrame;
  };
  const Case cases[] = {
      {"Probe", o->AddComponent<Probe>(), true},
      {"Early (steps from its base)", o->AddComponent<Early>(), true},
      {"StartOnly", o->AddComponent<StartOnly>(), true},
      {"LateOnly", o->AddComponent<LateOnly>(), true},
      {"Ticker (Awake and routines)", o->AddComponent<Ticker>(), false},
      {"CreationOnly", o->AddComponent<CreationOnly>(), false},
      {"BoxCollider (not a behaviour)", o->AddComponent<BoxCollider>(Vec2{1, 1}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.c->HasFrameSteps(), c.perFrame) << c.name;
  e.Frame(kDt);
  e.Frame(kDt);
  EXPECT_EQ(o->GetComponent<StartOnly>()->starts, 1);
  EXPECT_EQ(o->GetComponent<LateOnly>()->lates, 2);
}

// A behaviour with an early execution order, added while the frame's first steps run, lands before
// the one that added it.
class EarlyCounter : public Behaviour {
 public:
  COMPONENT_CLONE(EarlyCounter)
  int ExecutionOrder() const override { return -10; }
  void Update() override { ++updates; }
  int updates = 0;
};

class AddsEarlyCounterAtStart : public Behaviour {
 public:
  COMPONENT_CLONE(AddsEarlyCounterAtStart)
  void Start() override { object().AddComponent<EarlyCounter>(); }
};

// A behaviour with only a first-frame step leaves the frame list once it has started; one that its
// Start added, and that took its place in the list, keeps its frames.
TEST(Behaviours, OneWithOnlyAStartLeavesTheFrameListWithoutTakingAnotherWithIt) {
  Engine e;
  Object* o = e.CreateObject("o");
  o->AddComponent<AddsEarlyCounterAtStart>();
  auto* plain = o->AddComponent<StartOnly>();
  e.Frame(kDt);
  auto* counter = o->GetComponent<EarlyCounter>();
  ASSERT_NE(counter, nullptr);
  e.Frame(kDt);
  e.Frame(kDt);
  EXPECT_GE(counter->updates, 2);
  EXPECT_EQ(plain->starts, 1);
  // Shown again, neither starts a second time.
  o->SetActive(false);
  o->SetActive(true);
  e.Frame(kDt);
  EXPECT_EQ(plain->starts, 1);
  EXPECT_EQ(o->GetComponents<EarlyCounter>().size(), 1u);
}

TEST(Behaviours, OneWithoutAPerFrameStepKeepsItsLifecycle) {
  std::vector<std::string> log;
  Engine e;
  Object* o = e.CreateObject("o");
  o->AddComponent<CreationOnly>(&log);
  e.Frame(kDt);
  o->SetActive(false);
  o->SetActive(true);
  e.Destroy(o);
  e.Frame(kDt);
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "OnDisable", "OnEnable",
                                           "OnDisable", "OnDestroy"}));
}

}  // namespace
