#pragma once
// The UI layer: screen-space objects drawn above the world, and the pointer events they receive.
//
// A UI root is a root object with a RectTransform; the UI objects are the active objects of the UI
// roots' hierarchies. They are drawn in hierarchy order: roots by their RectTransform's
// sortingOrder, then in creation order; each object before its children, earlier siblings first;
// "topmost" means drawn last. An object without a RectTransform of its own lies in the rectangle
// of its nearest ancestor's.
//
// Pointers: on phone platforms each touch is a pointer (pointerId = finger id) and the mouse is not
// read; elsewhere the mouse is the one pointer (pointerId -1) and touches are not read. For each
// pointer, every frame:
//   - the pointer's blocker is the topmost UI object under it that is a raycast target: it has an
//     enabled component that handles the pointer or hover, or an enabled UiImage or UiText with
//     raycastTarget. Nothing beneath the blocker gets the pointer;
//   - hover: the blocker or its nearest ancestor with a component that handles the pointer or
//     hover. When it changes, the old one gets OnPointerExit and the new one OnPointerEnter;
//   - press (mouse button down / touch Began): the blocker or its nearest ancestor with a component
//     that handles the pointer is the press target; its enabled components get OnPointerDown. The
//     target is remembered for the pointer;
//   - release (mouse button up / touch Ended or Canceled): the remembered target's enabled
//     components get OnPointerUp wherever the pointer is; then, unless the touch was cancelled,
//     when the pointer is still over that same target (it would be the press target here), its
//     UiButtons are clicked. A lifted finger then leaves its hover object.
// A press and a release in one frame (a click) run in that order. Events to an object destroyed
// meanwhile are dropped.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/objects/math_types.h"
#include "platform/objects/object.h"

class Engine;
class RectTransform;
class UiText;

struct UiNode {
  Object* object = nullptr;
  Rect rect;  // screen pixels
};

class Ui {
 public:
  static constexpr const char* kDefaultFontPath =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  explicit Ui(Engine& engine);
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // The font of every UiText (a setting; the renderer reopens it when it changes).
  std::string fontPath = kDefaultFontPath;

  // Turns this frame's pointers into press/release/enter/leave events on UI objects.
  void DispatchPointerEvents();

  // The UI objects in draw order with their rectangles, computed now.
  std::vector<UiNode> Nodes() const;
  // UI roots in draw order (sorting order, then creation).
  std::vector<Object*> Roots() const;
  // The topmost raycast target under the point (what the pointer is over), or nullptr.
  Object* ObjectAt(Vec2 screen) const;
  // The object a press at the point would go to, or nullptr.
  Object* PointerTargetAt(Vec2 screen) const;
  // The first UI object of that name in draw order; else the first active world object of it.
  Object* FindByName(std::string_view name) const;
  // The centre of the object's rectangle (its own or its nearest ancestor's RectTransform), or
  // the screen point of a world object's position.
  Vec2 ScreenCenterOf(const Object& object) const;

  // Shown texts in creation order (the state dump); world texts are those with no RectTransform
  // in their parent chain.
  std::vector<UiText*> Texts() const;
  std::vector<UiText*> WorldTexts() const;

  // The remembered press target and the hover object of a pointer, or nullptr.
  Object* pressTarget(int pointerId) const;
  Object* hoverTarget(int pointerId) const;

  // --- used by RectTransform and UiText while they are shown ---
  void AddRect(RectTransform& rt);
  void RemoveRect(RectTransform& rt);
  void AddText(UiText& text);
  void RemoveText(UiText& text);

 private:
  struct Pointer {
    ObjRef press;
    ObjRef hover;
  };
  enum class Want { Press, Hover };

  Object* Blocker(Vec2 p) const;
  Object* TargetAt(Vec2 p, Want want) const;
  void Hover(int id, Vec2 p);
  void Press(int id, Vec2 p);
  void Release(int id, Vec2 p, bool click);
  void Leave(int id, Vec2 p);

  Engine& engine_;
  std::unordered_map<RectTransform*, ObjRef> rects_;
  std::unordered_map<UiText*, ObjRef> texts_;
  std::map<int, Pointer> pointers_;
};
