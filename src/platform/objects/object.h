#pragma once
// Scene objects: named, tagged, layered, active or hidden, with ordered children, a transform and
// components. Objects are owned by the Engine; code keeps ObjRef (a weak handle) across frames.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/objects/component.h"
#include "platform/objects/component_list.h"
#include "platform/objects/interned_string.h"
#include "platform/objects/math_types.h"

class Engine;
class Object;

// Weak handle to an object: reads as none once the object has been destroyed.
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(const Object* object);  // NOLINT: implicit from a live object or nullptr
  Object* get() const;
  Object* operator->() const { return get(); }
  Object& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjRef& o) const {
    return engine_ == o.engine_ && index_ == o.index_ && generation_ == o.generation_;
  }

 private:
  Engine* engine_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

// Weak handle to a component: none once its object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* component)
      : object_(component ? component->gameObject() : nullptr), ptr_(component) {}  // NOLINT
  T* get() const { return object_ ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return object_ == o.object_ && ptr_ == o.ptr_; }

 private:
  ObjRef object_;
  T* ptr_ = nullptr;
};

// Template object -> copy object, filled while a hierarchy is copied (each template object once),
// then read. The copy of the top object is kept apart and the rest in a flat list: a copy is
// mostly a single block, which needs no allocation then.
class RefMap {
 public:
  void Add(const Object* from, Object* to) {
    if (!top_.first) {
      top_ = {from, to};
      return;
    }
    map_.emplace_back(from, to);
    sorted_ = map_.size() <= 1;
  }
  // The copy's object for a template object, or the same object when it lies outside the template.
  Object* Map(Object* o) const;
  ObjRef Map(const ObjRef& r) const { return ObjRef(Map(r.get())); }
  template <class T>
  Ref<T> Map(const Ref<T>& r) const;

 private:
  std::pair<const Object*, Object*> top_{};
  mutable std::vector<std::pair<const Object*, Object*>> map_;
  mutable bool sorted_ = true;  // by template object, for a binary search once it is read
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  InternedString name;  // `tag` and `layer` are declared last, after the private fields

  Engine& engine() const { return *engine_; }
  ObjRef ref() const { return ObjRef(this); }

  // --- hierarchy ---
  Object* parent() const { return parent_; }
  size_t childCount() const { return extras_ ? extras_->children.size() - extras_->holes : 0; }
  Object* child(size_t i) const {
    CloseHoles();
    return extras_ && i < extras_->children.size() ? extras_->children[i] : nullptr;
  }
  // The live children in order; a reference to the list holds until a child is added or removed.
  const std::vector<Object*>& children() const {
    CloseHoles();
    return extras_ ? extras_->children : NoChildren();
  }
  // Follows child indexes from this object; nullptr when any index is out of range.
  Object* ChildAt(std::initializer_list<int> path) const;
  // Follows child names separated by '/'.
  Object* Find(std::string_view path) const;
  // Moves under a new parent (nullptr: the scene root), at the end of its children; the world
  // position stays when keepWorld is true.
  void SetParent(Object* parent, bool keepWorld = true);
  int SiblingIndex() const;

  // --- activation ---
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // --- transform: position (x, y, depth z), rotation about z in degrees, scale ---
  Vec3 localPosition() const { return localPosition_; }
  Vec3 localScale() const { return extras_ ? extras_->localScale : Vec3{1, 1, 1}; }
  float localRotation() const { return extras_ ? extras_->localRotation : 0.0f; }
  void SetLocalPosition(Vec3 p);
  void SetLocalScale(Vec3 s);
  void SetLocalRotation(float degrees);
  Vec3 position() const;  // world
  // The world x and y alone: position() without the depth, which takes a second walk up the
  // parents (a save reads tens of thousands).
  Vec2 positionXY() const {
    return parent_ ? parent_->TransformPoint(localPosition_.xy()) : localPosition_.xy();
  }
  void SetPosition(Vec3 world);
  Vec3 lossyScale() const;
  float rotation() const;
  Vec2 TransformPoint(Vec2 p) const;
  Vec2 InverseTransformPoint(Vec2 world) const;
  // Asks the processor to start loading this object's name, parent, position and whether it goes
  // (its first 64 bytes), for a loop over many objects (a save of the world) that will read them a
  // few objects later. Reads nothing.
  void Prefetch() const {
    const char* at = reinterpret_cast<const char*>(this);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 63);
  }
  // Used by physics to write a body's pose without echoing it back as a code change.
  void SetPoseFromPhysics(Vec2 world, float degrees);

  // --- components ---
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  // The component of type T at place `nth` among those of its type (0 the first), or nullptr.
  template <class T>
  T* GetComponentAt(size_t nth) const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && nth-- == 0) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (Object* c : children()) {
      if (auto* t = c->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_) {
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  const ComponentList& components() const { return components_; }

  // --- lifetime ---
  bool destroyPending() const { return destroyPending_; }
  // Being torn down right now (its OnDisable and OnDestroy steps are running).
  bool destroying() const { return destroying_; }
  bool persistent() const { return persistent_; }
  bool hasRoutines() const { return extras_ && !extras_->routineIds.empty(); }
  uint64_t creationOrder() const { return creationOrder_; }

 private:
  friend class Engine;
  friend class ObjRef;
  friend class Component;
  Object(Engine& engine, InternedString name, uint32_t index, uint32_t generation, uint64_t order);
  void Attach(std::unique_ptr<Component> component);
  void NotifyTransformChanged();
  void RecomputeActive(bool parentActive, std::vector<Object*>& changed);
  // Children keep their order. A removed child leaves a hole (nullptr) in the list that the next
  // read in order closes, so taking one child out of a large parent (a block out of the world)
  // does not walk its siblings, and many removals before a read cost one pass.
  void AddChild(Object* c);     // at the end
  void RemoveChild(Object* c);  // c is a child of this object; c's parent becomes none
  void CloseHoles() const {
    if (extras_ && extras_->holes != 0) CompactChildren();
  }
  void CompactChildren() const;
  static const std::vector<Object*>& NoChildren();

  // What few objects have: children, routines, a scale other than 1 or a rotation. Made when the
  // first of them comes (no block has any): with the flags in one byte, an object is 104 bytes.
  struct Extras {
    // Live children in order, with `holes` nullptr entries among them; closed by CloseHoles(),
    // which reads do.
    std::vector<Object*> children;
    uint32_t holes = 0;
    float localRotation = 0;
    Vec3 localScale{1, 1, 1};
    std::vector<uint64_t> routineIds;
  };
  Extras& extras() const {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
  }
  // Store a scale or rotation, making the extras only for a value other than the default (bit for
  // bit: a rotation of -0 is kept).
  void StoreScale(Vec3 s);
  void StoreRotation(float degrees);

  // In an order that leaves no gaps (a world holds tens of thousands of objects), with what a walk
  // over all of a world's objects reads (a save: the name, the parent, the position and whether
  // it goes) in the first 64 bytes, so each object costs it one or two cache lines, not four.
  Object* parent_ = nullptr;
  Vec3 localPosition_;
  bool activeSelf_ : 1 = true;
  bool activeInHierarchy_ : 1 = true;
  bool destroyPending_ : 1 = false;
  bool destroying_ : 1 = false;
  bool persistent_ : 1 = false;
  // Every component answers Component::GoesWithItsService (and so does an object without any).
  bool goesWithServices_ : 1 = true;
  uint32_t index_;
  uint32_t generation_;
  Engine* engine_;
  uint64_t creationOrder_;
  mutable std::unique_ptr<Extras> extras_;
  ComponentList components_;
  // Where this object is in its parent's children (while it has one). Next to `layer`, so that
  // `tag` follows without a gap.
  mutable uint32_t slot_ = 0;

 public:
  int layer = 0;
  InternedString tag;
};

template <class T>
Ref<T> RefMap::Map(const Ref<T>& r) const {
  T* c = r.get();
  if (!c) return {};
  Object* to = Map(c->gameObject());
  if (to == c->gameObject()) return r;
  // Same component position on the copy.
  const auto& from = c->gameObject()->components();
  for (size_t i = 0; i < from.size(); ++i) {
    if (from[i].get() == c) return Ref<T>(dynamic_cast<T*>(to->components()[i].get()));
  }
  return {};
}
