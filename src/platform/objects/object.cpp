/*
 * Implements the scene tree: weak handles, child lists, activation and transforms. Only local
 * transforms are stored; world values are computed by walking up the parents at each read, and
 * changes made through the ordinary setters are announced down the tree to the components.
 * Activation is cached per object, so a change of parent or of the object's own flag recomputes
 * the subtree and hands the objects that flipped to the engine in one batch.
 */
#include "platform/objects/object.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/objects/engine.h"
#include "platform/objects/float_bits.h"

namespace {
Vec2 Rotate(Vec2 p, float degrees) {
  if (degrees == 0) return p;
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}
// An axis scaled to zero has no inverse; 0 keeps infinities and NaN out of the stored transforms.
float SafeDiv(float a, float b) {
  return b == 0 ? 0 : a / b;
}
}  // namespace

ObjRef::ObjRef(const Object* object) {
  if (!object) return;
  engine_ = object->engine_;
  index_ = object->index_;
  generation_ = object->generation_;
}

Object* ObjRef::get() const {
  return engine_ ? engine_->Resolve(index_, generation_) : nullptr;
}

Object* RefMap::Map(Object* o) const {
  if (!o) return nullptr;
  // The top object is not in map_, so it has to be checked here.
  if (o == top_.first) return top_.second;
  const auto byTemplate = [](const std::pair<const Object*, Object*>& a, const Object* b) {
    return std::less<const Object*>()(a.first, b);
  };
  if (!sorted_) {
    std::sort(map_.begin(), map_.end(), [](const auto& a, const auto& b) {
      return std::less<const Object*>()(a.first, b.first);
    });
    sorted_ = true;
  }
  const auto it = std::lower_bound(map_.begin(), map_.end(), o, byTemplate);
  // An object that is not in the map is returned unchanged, so references leading out of the
  // template keep their target.
  return it != map_.end() && it->first == o ? it->second : o;
}

Object::Object(Engine& engine, InternedString n, uint32_t index, uint32_t generation,
               uint64_t order)
    : name(n), index_(index), generation_(generation), engine_(&engine), creationOrder_(order) {}

Object::~Object() = default;

// One shared empty list lets children() return a reference without making extras for a childless
// object.
const std::vector<Object*>& Object::NoChildren() {
  static const std::vector<Object*> none;
  return none;
}

Object* Object::ChildAt(std::initializer_list<int> path) const {
  const Object* o = this;
  for (int i : path) {
    // Checked before the cast, which would turn -1 into a huge index.
    if (i < 0) return nullptr;
    o = o->child(static_cast<size_t>(i));
    if (!o) return nullptr;
  }
  return const_cast<Object*>(o);
}

// Takes the first child with a matching name at each step and never goes back: if two children are
// called "a" and only the second has a "b", "a/b" finds nothing. An empty path gives this object.
Object* Object::Find(std::string_view path) const {
  const Object* o = this;
  while (!path.empty() && o) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (Object* c : o->children()) {
      if (c->name == part) {
        next = c;
        break;
      }
    }
    o = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(o);
}

void Object::SetParent(Object* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  for (Object* p = newParent; p; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  // The world pose is read while the old parent is still linked; after the relinking these calls
  // would answer for the new one.
  const Vec3 world = position();
  const Vec3 worldScale = lossyScale();
  const float worldRot = rotation();
  if (parent_) parent_->RemoveChild(this);
  if (newParent) newParent->AddChild(this);
  if (keepWorld) {
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    // Undoes the new parent's scale: a world scale of 2 under a parent of scale 4 is stored as
    // 0.5. Scale and rotation are stored before SetPosition, whose notification then shows
    // components the complete pose.
    StoreScale({SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), localScale().z});
    StoreRotation(worldRot - (parent_ ? parent_->rotation() : 0));
    SetPosition(world);
  }
  const bool was = activeInHierarchy_;
  std::vector<Object*> changed;
  RecomputeActive(parent_ ? parent_->activeInHierarchy_ : true, changed);
  if (!changed.empty()) {
    // A descendant can flip only if this object does, and then in the same direction, so the old
    // state of this object decides for the whole list.
    if (was) {
      engine_->Deactivate(changed);
    } else {
      engine_->Activate(changed);
    }
  }
  NotifyTransformChanged();
}

int Object::SiblingIndex() const {
  if (!parent_) return 0;
  // With the holes closed, slot_ equals the place among the live siblings.
  parent_->CloseHoles();
  return static_cast<int>(slot_);
}

void Object::AddChild(Object* c) {
  std::vector<Object*>& children = extras().children;
  c->parent_ = this;
  c->slot_ = static_cast<uint32_t>(children.size());
  children.push_back(c);
}

void Object::RemoveChild(Object* c) {
  assert(c->parent_ == this && extras_ && c->slot_ < extras_->children.size() &&
         extras_->children[c->slot_] == c);
  std::vector<Object*>& children = extras_->children;
  uint32_t& holes = extras_->holes;
  children[c->slot_] = nullptr;
  c->parent_ = nullptr;
  ++holes;
  // Holes at the end simply go; the list never holds more holes than live children (beyond a
  // few), so unread lists stay small and each closing pass is paid for by the removals before it.
  while (!children.empty() && !children.back()) {
    children.pop_back();
    --holes;
  }
  // With 40 slots left, 20 holes are tolerated and 21 trigger the pass, since 42 > 40. Lists with
  // 16 holes or fewer wait for the next read in order.
  if (holes > 16 && size_t{holes} * 2 > children.size()) CompactChildren();
}

void Object::CompactChildren() const {
  std::vector<Object*>& children = extras_->children;  // holes are only ever in a list that exists
  uint32_t live = 0;
  for (Object* c : children) {
    if (!c) continue;
    c->slot_ = live;
    // Compacts in place: live never runs ahead of the read position, so no unread child is
    // overwritten. [A, hole, B] becomes [A, B], with B now in slot 1.
    children[live++] = c;
  }
  children.resize(live);
  extras_->holes = 0;
}

// Appends the objects whose effective state flipped, each parent before its children, and has
// already updated their flags when the engine gets the list.
void Object::RecomputeActive(bool parentActive, std::vector<Object*>& changed) {
  const bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    changed.push_back(this);
  }
  for (Object* c : children()) c->RecomputeActive(now, changed);
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (childCount() == 0) {  // a single object (a block): no list of changes to gather
    const bool now = (parent_ ? parent_->activeInHierarchy_ : true) && activeSelf_;
    // Under an inactive parent only the object's own flag changes; it takes effect when the parent
    // becomes active.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Object* self = this;
    if (active) {
      engine_->Activate({&self, 1});
    } else {
      engine_->Deactivate({&self, 1});
    }
    return;
  }
  std::vector<Object*> changed;
  RecomputeActive(parent_ ? parent_->activeInHierarchy_ : true, changed);
  if (changed.empty()) return;
  if (active) {
    engine_->Activate(changed);
  } else {
    engine_->Deactivate(changed);
  }
}

void Object::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  NotifyTransformChanged();
}

void Object::SetLocalScale(Vec3 s) {
  StoreScale(s);
  NotifyTransformChanged();
}

void Object::SetLocalRotation(float degrees) {
  StoreRotation(degrees);
  NotifyTransformChanged();
}

void Object::StoreScale(Vec3 s) {
  const uint32_t one = FloatBits(1.0f);
  // Once extras exist every value is written, defaults too; otherwise going back to scale 1 would
  // leave the old scale in place.
  if (extras_ || FloatBits(s.x) != one || FloatBits(s.y) != one || FloatBits(s.z) != one) {
    extras().localScale = s;
  }
}

void Object::StoreRotation(float degrees) {
  if (extras_ || FloatBits(degrees) != 0) extras().localRotation = degrees;
}

// Scales, rotates, then moves, level by level up to the root. With scale 2, rotation 90 and
// position (10, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
Vec2 Object::TransformPoint(Vec2 p) const {
  const Vec3 scale = localScale();
  const Vec2 scaled{p.x * scale.x, p.y * scale.y};
  const Vec2 inParent = Rotate(scaled, localRotation()) + localPosition_.xy();
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in the opposite order, starting from the outermost parent. On an axis with
// zero scale the result is 0.
Vec2 Object::InverseTransformPoint(Vec2 world) const {
  const Vec2 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vec2 unrotated = Rotate(inParent - localPosition_.xy(), -localRotation());
  const Vec3 scale = localScale();
  return {SafeDiv(unrotated.x, scale.x), SafeDiv(unrotated.y, scale.y)};
}

Vec3 Object::position() const {
  if (!parent_) return localPosition_;
  const Vec2 p = parent_->TransformPoint(localPosition_.xy());
  // Depths simply add up; neither scale nor rotation of the parents affects them.
  return {p.x, p.y, parent_->position().z + localPosition_.z};
}

void Object::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition_ = world;
  } else {
    const Vec2 p = parent_->InverseTransformPoint(world.xy());
    localPosition_ = {p.x, p.y, world.z - parent_->position().z};
  }
  NotifyTransformChanged();
}

void Object::SetPoseFromPhysics(Vec2 world, float degrees) {
  // The body's pose is flat, so the local depth is kept. No component is notified here, neither on
  // this object nor on its children.
  const float z = localPosition_.z;
  if (!parent_) {
    localPosition_ = {world.x, world.y, z};
    StoreRotation(degrees);
  } else {
    const Vec2 p = parent_->InverseTransformPoint(world);
    localPosition_ = {p.x, p.y, z};
    StoreRotation(degrees - parent_->rotation());
  }
}

Vec3 Object::lossyScale() const {
  const Vec3 scale = localScale();
  if (!parent_) return scale;
  const Vec3 p = parent_->lossyScale();
  // Multiplies axis by axis and ignores rotations between the levels, so it is not exact for a
  // rotated child of an unevenly scaled parent.
  return {p.x * scale.x, p.y * scale.y, p.z * scale.z};
}

float Object::rotation() const {
  // A plain sum that is not wrapped: 270 under 180 reads as 450.
  return parent_ ? parent_->rotation() + localRotation() : localRotation();
}

void Object::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // Set before the engine hears of the component, so that it can already reach its object.
  raw->object_ = this;
  // One component that answers no makes this false for good; later ones cannot restore it.
  goesWithServices_ = goesWithServices_ && raw->GoesWithItsService();
  components_.push_back(std::move(component));
  engine_->ComponentAttached(*raw);
}

void Object::NotifyTransformChanged() {
  for (const auto& c : components_) c->OnTransformChanged();
  // By index, skipping holes: a component may add or remove objects as it hears of the move.
  for (size_t i = 0; extras_ && i < extras_->children.size(); ++i) {
    if (Object* c = extras_->children[i]) c->NotifyTransformChanged();
  }
}
