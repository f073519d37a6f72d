/*
 * Finds what lies under each pointer and sends it enter, exit, down, up and click. RectTransforms
 * and texts register while shown; Roots climbs from the registered rectangles to their root
 * objects, Nodes lists those trees in draw order, and Blocker searches that list from the end.
 * DispatchPointerEvents drives Hover, Press, Release and Leave, which share one Pointer entry per
 * pointer id. The node list is rebuilt for each lookup, so what one handler hides or moves already
 * counts for the next.
 */
#include "platform/ui/ui.h"

#include <algorithm>

#include "platform/objects/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

// UI roots: by sorting order, then by creation.
bool ByDrawOrder(const Object* a, const Object* b) {
  // Dereferenced unchecked: Roots passes only objects that have a RectTransform.
  const int oa = a->GetComponent<RectTransform>()->sortingOrder;
  const int ob = b->GetComponent<RectTransform>()->sortingOrder;
  if (oa != ob) return oa < ob;
  return a->creationOrder() < b->creationOrder();
}

const RectTransform* RectOf(const Object& o) {
  return o.GetComponentInParent<RectTransform>();
}

// Wider than Wants: a plain image with raycastTarget stops the pointer here though it handles no
// event itself.
bool IsRaycastTarget(const Object& o) {
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (c->HandlesPointer() || c->HandlesHover()) return true;
    if (const auto* image = dynamic_cast<const UiImage*>(c.get()); image && image->raycastTarget) {
      return true;
    }
    if (const auto* text = dynamic_cast<const UiText*>(c.get()); text && text->raycastTarget) {
      return true;
    }
  }
  return false;
}

bool Wants(const Object& o, bool hover) {
  for (const auto& c : o.components()) {
    // A component that handles the pointer also counts for hover, but one that handles only hover
    // is no press target.
    if (c->enabled() && (c->HandlesPointer() || (hover && c->HandlesHover()))) return true;
  }
  return false;
}

// Calls `f` on every enabled component of the object; a callback may hide or destroy the object,
// add components or change other objects, so the list is taken first and re-checked per call.
template <class F>
void Deliver(Object* o, F f) {
  if (!o) return;
  // References, not pointers, so a component destroyed by an earlier callback reads as null and is
  // skipped. Components added during the delivery are not called.
  std::vector<Ref<Component>> list;
  list.reserve(o->components().size());
  for (const auto& c : o->components()) list.emplace_back(c.get());
  for (const Ref<Component>& r : list) {
    if (Component* c = r.get(); c && c->enabled()) f(*c);
  }
}

// Parent before children, which is the draw order. An inactive object cuts off its whole subtree.
void CollectNodes(Object& o, std::vector<UiNode>& out) {
  if (!o.activeInHierarchy()) return;
  const RectTransform* rt = RectOf(o);
  out.push_back({&o, rt ? rt->ScreenRect() : Rect{}});
  for (Object* c : o.children()) CollectNodes(*c, out);
}

}  // namespace

Ui::Ui(Engine& engine) : engine_(engine) {}

Ui::~Ui() = default;

void Ui::AddRect(RectTransform& rt) {
  // The object reference is stored beside the raw key so that Roots can tell a dead entry without
  // touching the component.
  rects_[&rt] = rt.gameObject();
}
void Ui::RemoveRect(RectTransform& rt) {
  rects_.erase(&rt);
}
void Ui::AddText(UiText& text) {
  texts_[&text] = text.gameObject();
}
void Ui::RemoveText(UiText& text) {
  texts_.erase(&text);
}

std::vector<Object*> Ui::Roots() const {
  std::vector<Object*> roots;
  for (const auto& [rt, ref] : rects_) {
    Object* o = ref.get();
    if (!o) continue;
    while (o->parent()) o = o->parent();
    // A rectangle under a root that has no RectTransform of its own adds nothing.
    if (o->activeInHierarchy() && o->GetComponent<RectTransform>()) roots.push_back(o);
  }
  // The map has no useful order, and a root is pushed once for each rectangle beneath it. Sorting
  // sets the draw order and brings the repeats together, which unique needs.
  std::sort(roots.begin(), roots.end(), ByDrawOrder);
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  return roots;
}

std::vector<UiNode> Ui::Nodes() const {
  std::vector<UiNode> out;
  for (Object* root : Roots()) CollectNodes(*root, out);
  return out;
}

Object* Ui::Blocker(Vec2 p) const {
  const std::vector<UiNode> nodes = Nodes();
  // Backwards, because the last drawn is on top.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (it->rect.Contains(p) && IsRaycastTarget(*it->object)) return it->object;
  }
  return nullptr;
}

Object* Ui::TargetAt(Vec2 p, Want want) const {
  // Climbs from the blocker and never tries the node beneath it. A label with raycastTarget inside
  // a button thus leads to the button, even where the label sticks out of the button's rectangle.
  for (Object* o = Blocker(p); o; o = o->parent()) {
    if (Wants(*o, want == Want::Hover)) return o;
  }
  return nullptr;
}

Object* Ui::ObjectAt(Vec2 screen) const {
  return Blocker(screen);
}

Object* Ui::PointerTargetAt(Vec2 screen) const {
  return TargetAt(screen, Want::Press);
}

Object* Ui::FindByName(std::string_view name) const {
  for (const UiNode& n : Nodes()) {
    if (n.object->name == name) return n.object;
  }
  // Reached only when no shown UI object has the name.
  return engine_.FindByName(name);
}

Vec2 Ui::ScreenCenterOf(const Object& object) const {
  if (const RectTransform* rt = RectOf(object)) {
    const Rect r = rt->ScreenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }
  return engine_.WorldToScreen(object.position().xy());
}

std::vector<UiText*> Ui::Texts() const {
  std::vector<UiText*> out;
  for (const auto& [text, ref] : texts_) {
    // Checked before the sort below, which dereferences each text.
    if (ref) out.push_back(text);
  }
  std::sort(out.begin(), out.end(), [](const UiText* a, const UiText* b) {
    if (a->object().creationOrder() != b->object().creationOrder()) {
      return a->object().creationOrder() < b->object().creationOrder();
    }
    const auto& cs = a->object().components();  // same object: component order
    for (const auto& c : cs) {
      if (c.get() == a) return true;
      if (c.get() == b) return false;
    }
    return false;
  });
  return out;
}

std::vector<UiText*> Ui::WorldTexts() const {
  std::vector<UiText*> out = Texts();
  std::erase_if(out, [](const UiText* t) { return RectOf(t->object()) != nullptr; });
  return out;
}

Object* Ui::pressTarget(int pointerId) const {
  // Uses find, so that asking about an unknown pointer adds no entry; a target destroyed since
  // then reads as nullptr.
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.press.get();
}

Object* Ui::hoverTarget(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.hover.get();
}

// ---------------------------------------------------------------- dispatch

void Ui::Hover(int id, Vec2 p) {
  const ObjRef now = TargetAt(p, Want::Hover);
  Pointer& ptr = pointers_[id];
  const ObjRef old = ptr.hover;
  if (now == old) return;
  // Stored before the handlers run, so hoverTarget already gives the new object inside them.
  ptr.hover = now;
  const PointerEvent e{id, p.x, p.y};
  Deliver(old.get(), [&](Component& c) { c.OnPointerExit(e); });
  // An exit handler may have hidden or destroyed the new object; enter only one still shown.
  if (Object* o = now.get(); o && o->activeInHierarchy()) {
    Deliver(o, [&](Component& c) { c.OnPointerEnter(e); });
  }
}

void Ui::Press(int id, Vec2 p) {
  if (pointers_[id].press) Release(id, p, false);  // a press without its release: end it first
  Object* target = TargetAt(p, Want::Press);
  // Stored even when null: a press on nothing followed by a release over a button then clicks
  // nothing.
  pointers_[id].press = target;
  const PointerEvent e{id, p.x, p.y};
  Deliver(target, [&](Component& c) { c.OnPointerDown(e); });
}

void Ui::Release(int id, Vec2 p, bool click) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // Taken out before the handlers run, so one press gets a single OnPointerUp even if Release
  // comes again for this pointer.
  const ObjRef targetRef = std::exchange(it->second.press, {});
  Object* target = targetRef.get();
  if (!target) return;
  const PointerEvent e{id, p.x, p.y};
  Deliver(target, [&](Component& c) { c.OnPointerUp(e); });
  // Read again because an OnPointerUp handler may have destroyed the target. The lookup in the
  // next line also runs after those handlers, so a target they hid is not clicked.
  target = targetRef.get();
  if (!click || !target || TargetAt(p, Want::Press) != target) return;
  // Kept as references because one Click may destroy or disable the buttons after it.
  std::vector<Ref<UiButton>> buttons;
  for (UiButton* b : target->GetComponents<UiButton>()) buttons.emplace_back(b);
  for (const Ref<UiButton>& b : buttons) {
    if (UiButton* button = b.get(); button && button->enabled()) button->Click();
  }
}

void Ui::Leave(int id, Vec2 p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  const ObjRef hover = std::exchange(it->second.hover, {});
  const PointerEvent e{id, p.x, p.y};
  Deliver(hover.get(), [&](Component& c) { c.OnPointerExit(e); });
}

void Ui::DispatchPointerEvents() {
  const Input& in = engine_.input();
  if (!IsPhone(engine_.platform())) {
    const Vec2 p = in.mousePosition();
    const bool down = in.mouseDown(), up = in.mouseUp();
    // Hover comes first so that an object gets its enter before its down. Press before Release
    // lets a click within one frame work.
    Hover(-1, p);
    if (down) Press(-1, p);
    if (up) Release(-1, p, true);
    return;
  }
  const std::vector<Touch> touches = in.touches();  // handlers may feed input
  std::vector<int> seen;
  for (const Touch& t : touches) {
    seen.push_back(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began:
        Hover(t.fingerId, t.position);
        Press(t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        Hover(t.fingerId, t.position);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: {
        const bool ended = t.phase == TouchPhase::Ended;
        // A lifted finger may have moved since the last frame, so hover is brought up to date
        // first. A cancelled one enters nothing new.
        if (ended) Hover(t.fingerId, t.position);
        Release(t.fingerId, t.position, ended);
        Leave(t.fingerId, t.position);
        // Last, since Release and Leave both read this entry.
        pointers_.erase(t.fingerId);
        break;
      }
    }
  }
  // Fingers that vanished without an end are cancelled.
  std::vector<int> gone;
  // Collected first, because erasing or running handlers inside this loop would change the map
  // being walked.
  for (const auto& [id, ptr] : pointers_) {
    if (std::find(seen.begin(), seen.end(), id) == seen.end()) gone.push_back(id);
  }
  for (int id : gone) {
    // No click here: the finger did not lift over anything, so its target gets only OnPointerUp
    // and its hover object OnPointerExit.
    Release(id, {}, false);
    Leave(id, {});
    pointers_.erase(id);
  }
}
