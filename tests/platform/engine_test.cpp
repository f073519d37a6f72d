// Object model, lifecycle, copies, destruction, weak handles, scenes and timed routines.
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/rigidbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/object.h"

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
  const int frames = static_cast<int>(seconds / kDt + 0.5);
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
  }
  ObjRef inside, outside;
};

TEST(Templates, ReferencesIntoTheTemplateFollowTheCopy) {
  Engine e;
  Object* other = e.CreateObject("other");
  Object* templ = e.CreateObject("t");
  Object* head = e.CreateObject("head", templ);
  auto* h = templ->AddComponent<Holder>();
  h->inside = head;
  h->outside = other;
  Object* copy = e.Instantiate(*templ);
  auto* ch = copy->GetComponent<Holder>();
  EXPECT_EQ(ch->inside.get(), copy->child(0));
  EXPECT_EQ(ch->outside.get(), other);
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
  auto* t = o->AddComponent<Ticker>(0.1);
  e.Destroy(o);
  RunFor(e, 0.5);
  EXPECT_EQ(e.routineCount(), 0u);

  Object* hidden = e.CreateObject("hidden");
  hidden->SetActive(false);
  t = hidden->AddComponent<Ticker>(0.1);  // no Awake while hidden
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

}  // namespace
