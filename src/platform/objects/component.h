#pragma once
// Components: the behaviour attached to objects. The engine calls the lifecycle steps:
// - Awake: when the object first exists and is active in the hierarchy (a copy of a hidden
//   template: when first shown). Runs once.
// - OnEnable: each time the component becomes enabled and its object active; OnDisable: the
//   reverse.
// - Start: just before the first Update (Behaviour only).
// - Update, LateUpdate: every frame while enabled and active (Behaviour only).
// - contacts: trigger begin/stay/end and solid begin/end, from the physics step.
// - pointer: press/release/enter/leave on UI objects.
// - OnDestroy: when the object is finally destroyed (end of frame).
// A component is cloned with its object; COMPONENT_CLONE(T) defines the copy, and says whether T
// has a per-frame step (declares Start, Update or LateUpdate): only those are visited every frame.
#include <memory>
#include <string>
#include <type_traits>

#include "platform/objects/routine.h"

class Object;
class Engine;
class Collider;
class RefMap;

struct Collision;  // a solid contact (platform/physics/collider.h)

struct PointerEvent {
  int pointerId = -1;  // -1 the mouse, else the touch's finger id
  float x = 0, y = 0;  // screen pixels
};

#define COMPONENT_CLONE(T)                            \
  std::unique_ptr<Component> Clone() const override { \
    return std::make_unique<T>(*this);                \
  }                                                   \
  bool HasFrameSteps() const override {               \
    return DeclaresFrameSteps<T>();                   \
  }                                                   \
  bool HasUpdateSteps() const override {              \
    return DeclaresUpdateSteps<T>();                  \
  }

class Component {
 public:
  Component() = default;
  // A copy belongs to no object yet and has run no lifecycle step.
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual std::unique_ptr<Component> Clone() const = 0;
  // After a copy of a whole hierarchy, references into the template's hierarchy are redirected to
  // the matching objects of the copy.
  virtual void RemapReferences(const RefMap&) {}

  // Lower values run earlier in every lifecycle step of the same frame (default 0).
  virtual int ExecutionOrder() const { return 0; }
  virtual bool IsBehaviour() const { return false; }
  // Whether the engine visits this component every frame (COMPONENT_CLONE answers it).
  virtual bool HasFrameSteps() const { return false; }
  // Whether it still needs the visits once its Start has run: it declares Update or LateUpdate.
  virtual bool HasUpdateSteps() const { return false; }
  // Whether all it holds outside its own memory is its place in an engine service that a scene
  // going as a whole resets at once (the render world, physics). An object made only of such
  // components hears nothing when its scene goes, and is freed over the next frames: a scene
  // change of a large world costs one short frame.
  virtual bool GoesWithItsService() const { return false; }
  // Whether this component moves its object (and everything under it) without telling, as a
  // physics body writes its pose: the render world then checks those sprites every frame.
  virtual bool MovesItsObject() const { return false; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The world transform of the object (or of an ancestor) was changed by code.
  virtual void OnTransformChanged() {}
  // The application is about to close (the window closed, SIGTERM), or went to the background
  // (paused true) or came back (false), as a phone app does. Sent to every enabled component of
  // every active object.
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // A scene has been loaded and its objects' creation steps have run (Engine::sceneName names
  // it). Sent to every enabled component of every active object, those kept across the load too.
  virtual void OnSceneLoaded() {}

  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}

  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  // Whether this component takes pointer presses (so the release comes back to it).
  virtual bool HandlesPointer() const { return false; }
  // Whether this component wants pointer enter/leave without taking presses.
  virtual bool HandlesHover() const { return false; }

  Object& object() const { return *object_; }
  Object* gameObject() const { return object_; }
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Starts a timed routine owned by this component; it runs at once up to its first wait.
  void StartRoutine(Routine routine);
  // Ends every routine of this component.
  void StopAllRoutines();

 private:
  friend class Object;
  friend class Engine;
  Object* object_ = nullptr;
  // One byte for the four: a derived component's first fields take the rest of the word (every
  // block carries two components).
  bool enabled_ : 1 = true;
  bool awoken_ : 1 = false;
  bool onEnableCalled_ : 1 = false;  // OnEnable ran and OnDisable has not
  bool started_ : 1 = false;
};

// A component with per-frame steps. Only a behaviour whose class declares one of them is visited
// every frame; one that acts only at creation, on contacts or on pointer events is not, and one
// that declares only Start is visited until it has started.
class Behaviour : public Component {
 public:
  bool IsBehaviour() const override { return true; }
  bool HasFrameSteps() const override { return true; }  // a class without COMPONENT_CLONE
  bool HasUpdateSteps() const override { return true; }
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
};

// Whether T, or a base between it and Behaviour, declares Update or LateUpdate: `&T::Update`
// names Behaviour's own member unless a class below it declares one.
template <class T>
constexpr bool DeclaresUpdateSteps() {
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    using Step = void (Behaviour::*)();
    return !std::is_same_v<decltype(&T::Update), Step> ||
           !std::is_same_v<decltype(&T::LateUpdate), Step>;
  } else {
    return false;
  }
}

// Whether T declares Start, Update or LateUpdate. One that declares only Start is visited until
// its Start has run.
template <class T>
constexpr bool DeclaresFrameSteps() {
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    using Step = void (Behaviour::*)();
    return !std::is_same_v<decltype(&T::Start), Step> || DeclaresUpdateSteps<T>();
  } else {
    return false;
  }
}
