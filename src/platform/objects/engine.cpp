/*
 * Owns the objects in reusable slots and runs their components' lives: creation steps, updates,
 * timed routines, destruction and scene changes. Handles carry a slot's index and generation, so
 * one kept across a handler call reads null once its object is gone. While building_ is above 0,
 * creation steps wait until a copy or a scene is whole. Destroy and LoadScene only note a request,
 * which Frame carries out after the updates and routines. Delayed destroys and routines both run
 * on gameTime_, which Frame advances.
 */
#include "platform/objects/engine.h"

#include <algorithm>

// ---------------------------------------------------------------- objects

Object* Engine::NewObject(InternedString name) {
  // The newest freed slot is reused before the list grows. Its generation was raised when its last
  // object went, so the new object gets a number that older handles do not carry.
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.object.reset(new Object(*this, name, index, slot.generation, nextCreationOrder_++));
  ++liveCount_;
  return slot.object.get();
}

// A handle made at generation 4 gets null once the slot has moved on to 5, even when a new object
// lives there.
Object* Engine::Resolve(uint32_t index, uint32_t generation) const {
  if (index >= slots_.size()) return nullptr;
  const Slot& s = slots_[index];
  return s.generation == generation ? s.object.get() : nullptr;
}

Object* Engine::CreateObject(InternedString name, Object* parent) {
  Object* o = NewObject(name);
  if (parent) {
    parent->AddChild(o);
    o->activeInHierarchy_ = parent->activeInHierarchy_;
  }
  return o;
}

// Copies one object, then its children by recursion, and notes each pair in map for
// RemapReferences. The caller holds building_ above 0, or creation steps would run on a half-made
// copy.
Object* Engine::CopyHierarchy(const Object& from, Object* parent, RefMap& map) {
  Object* o = NewObject(from.name);
  map.Add(&from, o);
  o->tag = from.tag;
  o->layer = from.layer;
  o->localPosition_ = from.localPosition_;
  o->StoreScale(from.localScale());
  o->StoreRotation(from.localRotation());
  o->activeSelf_ = from.activeSelf_;
  if (parent) parent->AddChild(o);
  o->activeInHierarchy_ = (parent ? parent->activeInHierarchy_ : true) && o->activeSelf_;
  o->components_.reserve(from.components_.size());
  for (const auto& c : from.components_) o->Attach(c->Clone());
  for (const Object* child : from.children()) CopyHierarchy(*child, o, map);
  return o;
}

// Redirects references only once every object of the copy exists, then runs the creation steps.
// Inside an outer build or a positioned Instantiate, the steps are left to whoever brings
// building_ back to 0.
Object* Engine::Instantiate(const Object& templ, Object* parent) {
  RefMap map;
  ++building_;
  Object* copy = CopyHierarchy(templ, parent, map);
  auto [cloneName, isNew] = cloneNames_.try_emplace(&templ.name.str());
  if (isNew) cloneName->second = templ.name + "(Clone)";
  copy->name = cloneName->second;
  if (copy->childCount() == 0) {  // a single object (a block): no lists to walk
    for (const auto& c : copy->components_) c->RemapReferences(map);
    --building_;
    if (building_ == 0 && copy->activeInHierarchy_) Activate({&copy, 1});
    return copy;
  }
  std::vector<Object*> all;
  std::vector<Object*> stack{copy};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    all.push_back(o);
    for (const auto& c : o->components_) c->RemapReferences(map);
    const auto& children = o->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  --building_;
  if (building_ == 0 && copy->activeInHierarchy_) {
    std::vector<Object*> active;
    for (Object* o : all) {
      if (o->activeInHierarchy_) active.push_back(o);
    }
    Activate(active);
  }
  return copy;
}

Object* Engine::Instantiate(const Object& templ, Vec3 position, Object* parent) {
  // Place the copy before its creation steps run, so they see the final position.
  ++building_;
  Object* copy = Instantiate(templ, parent);
  copy->SetPosition(position);
  --building_;
  if (building_ == 0 && copy->activeInHierarchy_ && copy->childCount() == 0) {
    Activate({&copy, 1});
  } else if (building_ == 0 && copy->activeInHierarchy_) {
    std::vector<Object*> active;
    std::vector<Object*> stack{copy};
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      if (o->activeInHierarchy_) active.push_back(o);
      const auto& children = o->children();
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    Activate(active);
  }
  return copy;
}

// Only queues the object for ProcessDestroys. A delay of 2 at game time 10 is due at 12; zero or
// less is due at once and also marks the object, so that StartRoutine refuses it. After a second
// request for the same object, the later handle simply no longer resolves.
void Engine::Destroy(Object* object, float delay) {
  if (!object) return;
  if (delay <= 0) object->destroyPending_ = true;
  pendingDestroys_.push_back({object->ref(), gameTime_ + std::max(0.0f, delay)});
}

void Engine::DestroyImmediate(Object* object) {
  if (object) DestroyNow(object);
}

void Engine::DontDestroyOnLoad(Object* object) {
  if (!object) return;
  // LoadSceneNow looks at persistent_ on roots alone, so the object has to become one.
  object->SetParent(nullptr);
  object->persistent_ = true;
}

// Goes in a fixed order: hide everything, OnDisable, OnDestroy, unlink the top from its parent,
// then empty the slots. Handlers so run before any object of the hierarchy is freed, and handles
// go null only in the last step.
void Engine::DestroyNow(Object* object, bool wholesale, bool skipPlain) {
  // Objects that go without hearing anything (DestroyWholesale).
  const auto skipped = [skipPlain](const Object* o) {
    return skipPlain && o->goesWithServices_ && !o->hasRoutines();
  };
  // One walk of the hierarchy does all that needs each object's memory, which a large world no
  // longer has in cache on a second walk: it hides every object first (so every OnDisable runs
  // while the whole hierarchy still exists), noting in walk order those to tell; and it lists
  // all of them children before parents, with what their freeing needs.
  DestroyLists lists = std::exchange(destroyLists_, {});
  // These are the lists just taken out of destroyLists_, so a handler that destroys another object
  // meanwhile works with lists of its own.
  std::vector<Going>& order = lists.order;
  std::vector<Object*>& hidden = lists.hidden;
  std::vector<std::pair<Object*, size_t>>& stack = lists.stack;
  const bool shown = object->activeInHierarchy_;
  if (shown) object->activeSelf_ = false;
  const auto visit = [&](Object* o) {
    // A single object's partners hear its contacts end; a scene or the engine going as a whole
    // tells nobody.
    if (!wholesale) o->destroying_ = true;
    if (shown && o->activeInHierarchy_) {
      o->activeInHierarchy_ = false;
      if (!skipped(o)) hidden.push_back(o);
    }
  };
  stack.push_back({object, 0});
  visit(object);
  while (!stack.empty()) {
    auto& [o, next] = stack.back();
    if (o->extras_ && next < o->extras_->children.size()) {
      // next refers into the stack, so it moves on before push_back, which may relocate the
      // entries. An object is listed once its children are used up: P with children A and B gives
      // A, B, P.
      Object* c = o->extras_->children[next++];
      if (c) {  // skip holes
        visit(c);
        stack.push_back({c, 0});
      }
    } else {
      order.push_back({o, o->index_, skipped(o)});
      stack.pop_back();
    }
  }
  Deactivate(hidden);
  for (const Going& g : order) {
    if (g.skipped) continue;
    StopRoutines(*g.object);
    for (const auto& c : g.object->components_) {
      if (c->awoken_) c->OnDestroy();
    }
  }
  if (object->parent_) object->parent_->RemoveChild(object);
  for (const Going& g : order) {
    Slot& slot = slots_[g.index];
    // Handles stop resolving before the object's destructor runs. Skipped objects lose their slot
    // too but stay in memory in toFree_, from which Frame frees at most kFreedPerFrame each time.
    ++slot.generation;
    std::unique_ptr<Object> owned = std::move(slot.object);
    freeSlots_.push_back(g.index);
    --liveCount_;
    if (g.skipped) toFree_.push_back(std::move(owned));
  }
  order.clear();
  hidden.clear();
  // A nested call's lists were handed back first; the larger room is kept.
  if (order.capacity() >= destroyLists_.order.capacity()) destroyLists_ = std::move(lists);
}

void Engine::DestroyWholesale(const std::vector<Object*>& roots,
                              const std::vector<const Object*>& staying) {
  // When physics goes as a whole, objects made only of components that go with their services
  // (Component::GoesWithItsService) are skipped: the services drop them at once at the end.
  const bool skipPlain = services_->BeginTeardown(staying);
  const size_t firstSkipped = toFree_.size();
  for (Object* root : roots) DestroyNow(root, /*wholesale=*/true, skipPlain);
  const bool anySkipped = toFree_.size() > firstSkipped;
  if (anySkipped && !services_->EndsWholesale()) {
    // Something simulated was made meanwhile, so physics goes one by one after all: the skipped
    // objects leave as every other did.
    for (size_t i = firstSkipped; i < toFree_.size(); ++i) {
      // Their slots are already given up, but toFree_ still owns the objects, so their components
      // can be told now.
      for (const auto& c : toFree_[i]->components_) {
        if (c->onEnableCalled_) {
          c->onEnableCalled_ = false;
          c->OnDisable();
        }
      }
      for (const auto& c : toFree_[i]->components_) {
        if (c->awoken_) c->OnDestroy();
      }
    }
  }
  services_->EndTeardown(anySkipped);
}

// Slots are reused, so their order says nothing about age: the newest object may sit in slot 0.
// Sorting by creation order puts the oldest first, the one FindWithTag returns.
std::vector<Object*> Engine::FindObjectsWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (const Slot& s : slots_) {
    if (s.object && s.object->activeInHierarchy_ && s.object->tag == tag)
      out.push_back(s.object.get());
  }
  std::sort(out.begin(), out.end(),
            [](const Object* a, const Object* b) { return a->creationOrder_ < b->creationOrder_; });
  return out;
}

namespace {

// Every enabled component of every active object, as weak handles taken before any is called: a
// handler may create, hide or destroy objects.
std::vector<Ref<Component>> ActiveComponents(const std::vector<Object*>& roots) {
  std::vector<Ref<Component>> out;
  std::vector<Object*> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) out.emplace_back(c.get());
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
  }
  return out;
}

}  // namespace

void Engine::SendApplicationQuit() {
  for (const Ref<Component>& r : ActiveComponents(Roots())) {
    // Disabled components are in the list too, so the test is made at each call: one that an
    // earlier handler disabled is passed over, one it enabled is told.
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->OnApplicationQuit();
  }
}

void Engine::SendApplicationPause(bool paused) {
  for (const Ref<Component>& r : ActiveComponents(Roots())) {
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

Object* Engine::FindWithTag(std::string_view tag) const {
  auto all = FindObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

Object* Engine::FindByName(std::string_view name) const {
  const Object* best = nullptr;
  for (const Slot& s : slots_) {
    const Object* o = s.object.get();
    if (o && o->activeInHierarchy_ && o->name == name &&
        (!best || o->creationOrder_ < best->creationOrder_)) {
      best = o;
    }
  }
  return const_cast<Object*>(best);
}

std::vector<Object*> Engine::Roots() const {
  std::vector<Object*> out;
  for (const Slot& s : slots_) {
    if (s.object && !s.object->parent_) out.push_back(s.object.get());
  }
  std::sort(out.begin(), out.end(),
            [](const Object* a, const Object* b) { return a->creationOrder_ < b->creationOrder_; });
  return out;
}

// ---------------------------------------------------------------- lifecycle

void Engine::ComponentAttached(Component& c) {
  if (c.IsBehaviour() && c.HasFrameSteps()) {
    auto* b = static_cast<Behaviour*>(&c);
    const int order = b->ExecutionOrder();
    // upper_bound puts a new behaviour behind those of equal order: among live entries of orders
    // 0, 0 and 5, another 0 goes in at index 2.
    auto pos = std::upper_bound(behaviours_.begin(), behaviours_.end(), order,
                                [](int o, const Ref<Behaviour>& r) {
                                  const Behaviour* x = r.get();
                                  return x && o < x->ExecutionOrder();
                                });
    behaviours_.insert(pos, Ref<Behaviour>(b));
  }
  if (building_ == 0 && c.object().activeInHierarchy_) RunCreationSteps(c.object());
}

// Takes each component through Awake, even a disabled one, and then OnEnable before the next.
// Flags are set before the call, because a handler may attach a component and enter here again: if
// component 0 does so in Awake, the inner run calls its OnEnable and the outer one finds that
// done. The size is read anew each turn to reach components attached meanwhile.
void Engine::RunCreationSteps(Object& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (!o.activeInHierarchy_) return;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (o.activeInHierarchy_ && c->enabled_ && !c->onEnableCalled_) {
      c->onEnableCalled_ = true;
      c->OnEnable();
    }
  }
}

void Engine::Activate(std::span<Object* const> changed) {
  if (building_ > 0) return;
  if (changed.size() == 1) {
    RunCreationSteps(*changed[0]);
    return;
  }
  // Held as handles: an object's creation steps may destroy those after it.
  std::vector<ObjRef> refs(changed.begin(), changed.end());
  for (const ObjRef& r : refs) {
    if (Object* o = r.get()) RunCreationSteps(*o);
  }
}

// Only components whose OnEnable ran hear OnDisable, so the two stay paired whatever enabled_
// says.
void Engine::Deactivate(std::span<Object* const> changed) {
  for (Object* o : changed) {
    StopRoutines(*o);
    for (const auto& c : o->components_) {
      if (c->onEnableCalled_) {
        c->onEnableCalled_ = false;
        c->OnDisable();
      }
    }
  }
}

void Engine::ComponentEnabledChanged(Component& c) {
  Object& o = c.object();
  // While building only the flag changes; EndBuild reads it when it gathers the steps still owed.
  if (building_ > 0) return;
  if (c.enabled_ && o.activeInHierarchy_) {
    if (!c.awoken_) {
      RunCreationSteps(o);
    } else if (!c.onEnableCalled_) {
      c.onEnableCalled_ = true;
      c.OnEnable();
    }
  } else if (!c.enabled_ && c.onEnableCalled_) {
    c.onEnableCalled_ = false;
    c.OnDisable();
  }
}

void Engine::BeginBuild() {
  ++building_;
}

// Only the outermost call does the work, and a call without a BeginBuild changes nothing. It
// gathers the owed steps from active objects in all slots and runs them by ExecutionOrder, then
// object age, then attach position: order 0 on a younger object comes before order 5 on an older
// one.
void Engine::EndBuild() {
  if (building_ == 0 || --building_ > 0) return;
  struct Pending {
    int order;
    uint64_t creation;
    size_t index;
    Component* c;
  };
  std::vector<Pending> pending;
  for (const Slot& s : slots_) {
    Object* o = s.object.get();
    if (!o || !o->activeInHierarchy_) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (!c->awoken_ || (c->enabled_ && !c->onEnableCalled_)) {
        pending.push_back({c->ExecutionOrder(), o->creationOrder_, i, c});
      }
    }
  }
  std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.creation != b.creation) return a.creation < b.creation;
    return a.index < b.index;
  });
  std::vector<Ref<Component>> refs;
  refs.reserve(pending.size());
  for (const Pending& p : pending) refs.emplace_back(p.c);
  for (const Ref<Component>& r : refs) {
    Component* c = r.get();
    if (!c || !c->object().activeInHierarchy_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->object().activeInHierarchy_ && c->enabled_ && !c->onEnableCalled_) {
      c->onEnableCalled_ = true;
      c->OnEnable();
    }
  }
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
  scenes_[name] = std::move(builder);
}

// Only notes the name, so the current frame's updates finish in the old scene. A second call
// before Frame gets to it replaces the first.
void Engine::LoadScene(const std::string& name) {
  pendingScene_ = name;
}

bool Engine::LoadSceneNow(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) return false;
  const std::vector<Object*> roots = Roots();
  std::vector<const Object*> staying;
  for (const Object* root : roots) {
    if (root->persistent_) staying.push_back(root);
  }
  std::vector<Object*> going;
  for (Object* root : roots) {
    if (!root->persistent_) going.push_back(root);
  }
  DestroyWholesale(going, staying);
  std::erase_if(pendingDestroys_, [](const PendingDestroy& p) { return !p.object; });
  sceneName_ = name;
  // Creation steps wait until the builder is done, so an Awake can find objects made after its
  // own.
  BeginBuild();
  it->second(*this);
  EndBuild();
  for (const Ref<Component>& r : ActiveComponents(Roots())) {
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->OnSceneLoaded();
  }
  return true;
}

// ---------------------------------------------------------------- frame

void Engine::RunUpdates(bool late) {
  const size_t n = behaviours_.size();
  if (!late) {
    for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
      Behaviour* b = behaviours_[i].get();
      if (b && !b->started_ && b->awoken_ && b->isActiveAndEnabled()) {
        b->started_ = true;
        b->Start();
        // One with nothing but Start is done with frames (a Start that added a behaviour may have
        // moved it).
        if (!b->HasUpdateSteps() && i < behaviours_.size() && behaviours_[i].get() == b) {
          behaviours_[i] = Ref<Behaviour>();
        }
      }
    }
  }
  size_t dead = 0;
  for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i].get();
    if (!b) {
      ++dead;
      continue;
    }
    // A behaviour attached after the Start pass is not started yet, so it gets no LateUpdate this
    // frame; its Start comes with the next one.
    if (!b->started_ || !b->isActiveAndEnabled()) continue;
    if (late) {
      b->LateUpdate();
    } else {
      b->Update();
    }
  }
  // Empty handles are swept in bulk rather than one by one: 65 out of 129 sets it off, 65 out of
  // 130 does not.
  if (dead > 64 && dead * 2 > behaviours_.size()) {
    std::erase_if(behaviours_, [](const Ref<Behaviour>& r) { return !r; });
  }
}

void Engine::ProcessDestroys() {
  if (pendingDestroys_.empty()) return;
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (const PendingDestroy& p : pendingDestroys_) {
    (p.dueTime <= gameTime_ + kTimeSlack ? due : later).push_back(p);
  }
  // Put back before any object goes, so that a Destroy called from a handler joins this list and
  // is looked at in a later call.
  pendingDestroys_ = std::move(later);
  for (const PendingDestroy& p : due) {
    if (Object* o = p.object.get()) DestroyNow(o);
  }
}

void Engine::SetScreenSize(int w, int h) {
  options_.screenWidth = w;
  options_.screenHeight = h;
}

// Negative insets count as zero. A 1000 x 500 screen with 40 left, 40 right and 20 at the bottom
// gives {40, 0, 920, 480}. Insets that leave less than one pixel either way are ignored and the
// whole screen is returned.
Rect Engine::SafeArea() const {
  const ScreenInsets& in = options_.safeInsets;
  const float w = float(options_.screenWidth), h = float(options_.screenHeight);
  const float left = float(std::max(0, in.left)), top = float(std::max(0, in.top));
  const float safeW = w - left - float(std::max(0, in.right));
  const float safeH = h - top - float(std::max(0, in.bottom));
  if (!(safeW >= 1 && safeH >= 1)) return {0, 0, w, h};
  return {left, top, safeW, safeH};
}

Camera* Engine::mainCamera() const {
  return services_->MainCamera();
}

Vec2 Engine::ScreenToWorld(Vec2 screen) const {
  return services_->ScreenToWorld(screen);
}

Vec2 Engine::WorldToScreen(Vec2 world) const {
  return services_->WorldToScreen(world);
}

// ---------------------------------------------------------------- routines

void Engine::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return;
  if (!owner.gameObject() || !owner.object().activeInHierarchy_ || owner.object().destroyPending_) {
    h.destroy();  // a hidden or dying object runs no routines
    return;
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->handle = h;
  entry->owner = &owner;
  entry->ownerObject = owner.gameObject();
  // A routine started by another counts from the time that one was due, not from the frame's time:
  // if the outer was due at 2.0 and runs at 2.01, a first wait of 0.5 ends at 2.5.
  entry->due = resumingRoutine_ ? resumingRoutine_->due : gameTime_;
  RoutineEntry* e = entry.get();
  routines_.emplace(e->id, std::move(entry));
  owner.object().extras().routineIds.push_back(e->id);
  ResumeRoutine(*e);
}

void Engine::ResumeRoutine(RoutineEntry& e) {
  RoutineEntry* outer = std::exchange(resumingRoutine_, &e);
  // A coroutine must not be destroyed while it is executing, so StopRoutine only marks the entry
  // while this is set.
  e.running = true;
  e.handle.resume();
  e.running = false;
  resumingRoutine_ = outer;
  if (e.handle.done() || e.killed) {
    FinishRoutine(e);
    return;
  }
  // Added to the due time, not to the current time, so late frames do not pile up: due at 1.0 with
  // a wait of 0.5 gives 1.5, even when resumed at 1.02.
  e.due += e.handle.promise().waitSeconds;
  routineQueue_.emplace(e.due, e.id);
}

void Engine::FinishRoutine(RoutineEntry& e) {
  e.handle.destroy();
  // A stopped routine's id has already left its object's list.
  if (Object* o = e.killed ? nullptr : e.ownerObject.get(); o && o->extras_)
    std::erase(o->extras_->routineIds, e.id);
  routines_.erase(e.id);  // destroys e
}

void Engine::RunRoutines() {
  // The due routines are taken out first: one that waits again, or that a due routine starts,
  // runs in a later frame, even when its new wait is already over.
  std::vector<uint64_t> due;
  // The queue is ordered by due time, then id: of two due at 3.0, the one started first runs
  // first.
  while (!routineQueue_.empty() && routineQueue_.begin()->first <= gameTime_ + kTimeSlack) {
    due.push_back(routineQueue_.begin()->second);
    routineQueue_.erase(routineQueue_.begin());
  }
  for (uint64_t id : due) {
    auto it = routines_.find(id);
    if (it != routines_.end()) ResumeRoutine(*it->second);  // else stopped by an earlier one
  }
}

// True means the id can leave its object's list: the routine is gone, stopped or marked to stop.
// False comes only when it belongs to a component other than the one given.
bool Engine::StopRoutine(uint64_t id, const Component* only) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return true;
  RoutineEntry& e = *it->second;
  if (only && e.owner != only) return false;
  if (e.running) {
    e.killed = true;  // ends when it next suspends (ResumeRoutine)
    return true;
  }
  // Finds nothing when RunRoutines has already taken the id out; its lookup by id then misses the
  // erased entry.
  routineQueue_.erase({e.due, e.id});
  e.handle.destroy();
  routines_.erase(it);
  return true;
}

void Engine::StopRoutines(Object& owner) {
  if (!owner.hasRoutines()) return;
  for (uint64_t id : std::exchange(owner.extras_->routineIds, {})) StopRoutine(id, nullptr);
}

void Engine::StopRoutines(Component& owner) {
  if (!owner.gameObject() || !owner.object().extras_) return;
  // Ids of other components stay in the list: with 4, 7 and 9 where 7 belongs to another
  // component, only 7 is left.
  std::erase_if(owner.object().extras_->routineIds,
                [&](uint64_t id) { return StopRoutine(id, &owner); });
}

size_t Engine::routineCount() const {
  size_t n = 0;
  // A stopped routine that has yet to reach its next wait is still in the map but is not counted.
  for (const auto& [id, e] : routines_) n += e->killed ? 0 : 1;
  return n;
}
