#pragma once
// The engine: owns every object, runs the frame, keeps game time and timed routines, loads scenes.
// Declared here with the object model; its services (physics, UI, audio, the render world, the
// ads SDK) are made, and a frame is run through them, by platform/engine/engine_frame.cpp, which
// defines the constructor, the destructor, Frame and SetAds. What the object model itself asks of
// the services goes through EngineServices.
//
// Frame order: input (UI pointer events) -> the ads SDK's events -> fixed physics steps of 0.02 s
// game time (contacts dispatched after each step) -> Start/Update -> routines whose wait has ended
// -> LateUpdate -> render -> pending destruction -> pending scene load.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/objects/diagnostics.h"
#include "platform/objects/engine_services.h"
#include "platform/objects/input.h"
#include "platform/objects/math_types.h"
#include "platform/objects/object.h"
#include "platform/objects/platform_info.h"
#include "platform/objects/random.h"
#include "platform/objects/routine.h"

class Physics;
class Ui;
class Audio;
class Camera;
class RenderWorld;
class SettingsStore;
class AdsSdk;

// How far in from each edge of the screen a notch, rounded corners or a system bar reach, in
// pixels.
struct ScreenInsets {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool operator==(const ScreenInsets&) const = default;
};

struct EngineOptions {
  bool headless = true;      // no window, no audio device
  bool audioDevice = false;  // open a real audio device
  int screenWidth = 1280;
  int screenHeight = 720;
  ScreenInsets safeInsets{};
  uint64_t seed = 1;
  PlatformKind platform = PlatformKind::Desktop;
};

class Engine {
 public:
  static constexpr float kFixedStep = 0.02f;

  explicit Engine(const EngineOptions& options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- objects ---
  // A new active object at the scene root (or under parent), at the parent's origin.
  Object* CreateObject(InternedString name, Object* parent = nullptr);
  // Deep copy of a template with its children and components, named name + "(Clone)", with the
  // template's activation state, at a world position under parent (nullptr: root).
  Object* Instantiate(const Object& templ, Vec3 position, Object* parent = nullptr);
  Object* Instantiate(const Object& templ, Object* parent = nullptr);
  // Destroys at the end of this frame, or once `delay` seconds of game time have passed.
  void Destroy(Object* object, float delay = 0);
  // Destroys at once, with its children (scene loads and tests).
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(Object* object);
  // Every active object with the tag, in creation order.
  std::vector<Object*> FindObjectsWithTag(std::string_view tag) const;
  Object* FindWithTag(std::string_view tag) const;
  Object* FindByName(std::string_view name) const;  // first active object of that name
  // Root objects in creation order.
  std::vector<Object*> Roots() const;
  size_t objectCount() const { return liveCount_; }
  // Objects a scene change destroyed that are not freed yet (DestroyWholesale).
  size_t objectsAwaitingFree() const { return toFree_.size(); }

  // --- scenes ---
  using SceneBuilder = std::function<void(Engine&)>;
  void RegisterScene(const std::string& name, SceneBuilder builder);
  // Loads at the end of the current frame; LoadSceneNow loads at once (start-up and tests). Once
  // the new scene's creation steps have run, every enabled component of every active object
  // (those kept from the old scene too) hears OnSceneLoaded.
  void LoadScene(const std::string& name);
  bool LoadSceneNow(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  // While building, creation steps wait; they run for the whole scene when the build ends, in
  // execution order, then creation order.
  void BeginBuild();
  void EndBuild();

  // --- time ---
  // Runs one frame of `realDt` seconds of real time.
  void Frame(double realDt);
  float deltaTime() const { return deltaTime_; }  // game time of this frame
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double time() const { return gameTime_; }  // game time since start
  double realTime() const { return realTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  uint64_t frameCount() const { return frameCount_; }

  // --- routines ---
  // Waiting routines sit in a queue ordered by due time; a frame resumes only those that are due,
  // each at most once, by due time and then start order. A wait counts from the moment the
  // routine's previous wait was due (a routine started inside a routine: from the moment its
  // starter was due; elsewhere: from the current game time), so a chain of waits keeps time at any
  // frame rate. A routine that has fallen behind (waits shorter than a frame) catches up one wait
  // per frame.
  size_t routineCount() const;

  // --- services ---
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Physics& physics() { return *physics_; }
  Ui& ui() { return *ui_; }
  Audio& audio() { return *audio_; }
  RenderWorld& renderWorld() { return *renderWorld_; }
  Random& random() { return random_; }
  Diagnostics& diagnostics() { return diagnostics_; }
  SettingsStore* store() const { return store_; }
  void SetStore(SettingsStore* store) { store_ = store; }
  // The ads SDK (none until the program sets another). Its events are handed to the game each
  // frame after the UI's pointer events; while it covers the screen the game reads no input.
  AdsSdk& ads() { return *ads_; }
  void SetAds(std::unique_ptr<AdsSdk> ads);

  // The camera of the object tagged "MainCamera" (nullptr when there is none).
  Camera* mainCamera() const;
  Vec2 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 screenSize() const { return {float(options_.screenWidth), float(options_.screenHeight)}; }
  void SetScreenSize(int w, int h);
  // The part of the screen clear of the insets (the whole screen when they leave less than a
  // pixel either way): where the UI puts its buttons and texts.
  Rect SafeArea() const;
  const ScreenInsets& safeInsets() const { return options_.safeInsets; }
  void SetSafeInsets(const ScreenInsets& insets) { options_.safeInsets = insets; }

  // --- platform ---
  PlatformKind platform() const { return options_.platform; }
  bool headless() const { return options_.headless; }
  const EngineOptions& options() const { return options_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int targetFrameRate() const { return targetFrameRate_; }
  void Quit() { quitRequested_ = true; }
  // Tells every enabled component of every active object that the application closes, or goes
  // to the background or comes back (the program calls these; components decide what to keep).
  void SendApplicationQuit();
  void SendApplicationPause(bool paused);
  bool quitRequested() const { return quitRequested_; }
  // Called between LateUpdate and destruction when set (drawing).
  std::function<void()> onRender;

  // --- used by components and handles ---
  Object* Resolve(uint32_t index, uint32_t generation) const;
  void StartRoutine(Component& owner, Routine routine);
  void StopRoutines(Component& owner);
  void StopRoutines(Object& owner);
  void ComponentEnabledChanged(Component& c);
  void ComponentAttached(Component& c);

 private:
  struct Slot {
    std::unique_ptr<Object> object;
    uint32_t generation = 1;
  };
  struct RoutineEntry {
    uint64_t id = 0;  // start order: routines due in the same frame run by due time, then by id
    Routine::Handle handle;
    Component* owner = nullptr;
    ObjRef ownerObject;
    // While waiting: the game time its wait ends. While running: the moment it was due (or, at its
    // start, the moment it was started), from which its next wait counts.
    double due = 0;
    bool killed = false;  // stopped while running; removed when it suspends
    bool running = false;
  };
  struct PendingDestroy {
    ObjRef object;
    double dueTime;
  };

  Object* NewObject(InternedString name);
  Object* CopyHierarchy(const Object& from, Object* parent, RefMap& map);
  void Activate(std::span<Object* const> changed);
  void Deactivate(std::span<Object* const> changed);
  void RunCreationSteps(Object& o);
  // With wholesale, nobody hears of contacts ending; with skipPlain too, objects made only of
  // components that go with their services hear nothing and wait in toFree_ (DestroyWholesale).
  void DestroyNow(Object* object, bool wholesale = false, bool skipPlain = false);
  // What DestroyNow lists for one object and all under it, children before parents.
  struct Going {
    Object* object;
    uint32_t index;
    bool skipped;
  };
  // DestroyNow's lists, kept with their room between calls: a scene's teardown needs them as long
  // as the world, and fresh memory in that frame costs page faults. A call takes them, so a handler
  // that destroys more works on lists of its own.
  struct DestroyLists {
    std::vector<Going> order;
    std::vector<Object*> hidden;
    std::vector<std::pair<Object*, size_t>> stack;
  };
  // The roots and everything under them go as a whole (a scene load, the engine's end); `staying`
  // are the roots that stay.
  void DestroyWholesale(const std::vector<Object*>& roots,
                        const std::vector<const Object*>& staying);
  void ResumeRoutine(RoutineEntry& e);
  void RunRoutines();
  // Ends the routine with this id (when `only` is null or owns it); false when `only` does not.
  bool StopRoutine(uint64_t id, const Component* only);
  void FinishRoutine(RoutineEntry& e);
  void RunUpdates(bool late);
  void ProcessDestroys();
  void OnHierarchyActivity(Object& root, bool wasActive);

  friend class Object;
  EngineOptions options_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  size_t liveCount_ = 0;
  // Objects a scene change destroyed without telling them (DestroyWholesale): a batch is freed at
  // the start of each frame.
  std::vector<std::unique_ptr<Object>> toFree_;
  DestroyLists destroyLists_;
  // A copy's name, "<template name>(Clone)", by its template's name: made once per template.
  std::unordered_map<const std::string*, InternedString> cloneNames_;
  static constexpr size_t kFreedPerFrame = 1024;
  // Waits end in the first frame whose game time reaches them; the slack absorbs the rounding of
  // summed frame times (15 frames of 1/60 s are 0.25 s).
  static constexpr double kTimeSlack = 1e-7;
  uint64_t nextCreationOrder_ = 1;
  // Behaviours with a per-frame step, in execution order then attach order; cleared entries are
  // compacted lazily.
  std::vector<Ref<Behaviour>> behaviours_;
  size_t deadBehaviours_ = 0;
  std::unordered_map<uint64_t, std::unique_ptr<RoutineEntry>> routines_;  // live routines by id
  std::set<std::pair<double, uint64_t>> routineQueue_;  // waiting routines: (due time, id)
  RoutineEntry* resumingRoutine_ = nullptr;             // the routine running now, if any
  uint64_t nextRoutineId_ = 1;
  std::vector<PendingDestroy> pendingDestroys_;
  std::map<std::string, SceneBuilder> scenes_;
  std::string sceneName_;
  std::string pendingScene_;
  int building_ = 0;

  double gameTime_ = 0;
  double realTime_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  double fixedAccumulator_ = 0;
  uint64_t frameCount_ = 0;
  int targetFrameRate_ = 60;
  bool quitRequested_ = false;

  Input input_;
  Random random_;
  Diagnostics diagnostics_;
  SettingsStore* store_ = nullptr;
  // The services, owned by services_ (made by the engine's frame loop); the typed pointers are
  // how the object model and the game reach each one.
  std::unique_ptr<EngineServices> services_;
  Physics* physics_ = nullptr;
  Ui* ui_ = nullptr;
  Audio* audio_ = nullptr;
  RenderWorld* renderWorld_ = nullptr;
  AdsSdk* ads_ = nullptr;
};
