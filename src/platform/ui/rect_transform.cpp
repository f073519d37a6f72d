/*
 * Turns anchors, pivot, offset and size into pixel rectangles. ScreenRect climbs to the nearest
 * ancestor with a RectTransform, recursively, and starts from the safe area when there is none.
 * Nothing is cached, so a change of screen, parent or field shows at the next call.
 */
#include "platform/ui/rect_transform.h"

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/ui/ui.h"

// Multiplies instead of dividing, so a zero height is harmless. 1024x768 is narrow, as 768 * 1.6 =
// 1228.8.
bool RectTransform::NarrowFor(Vec2 area) {
  return area.x < area.y * kNarrowAspect;
}

// The smaller ratio wins so that both directions fit: 1080x2400 is narrow and allows 3.33 by
// height but 3 by width, so 3.
float RectTransform::ScaleFor(Vec2 area) {
  const float byHeight = area.y / kReferenceHeight;
  const float byWidth = area.x / (NarrowFor(area) ? kNarrowMinWidth : kReferenceWidth);
  return byWidth < byHeight ? byWidth : byHeight;
}

bool RectTransform::Narrow(const Engine& engine) {
  const Rect safe = engine.SafeArea();
  return NarrowFor({safe.w, safe.h});
}

float RectTransform::Scale(const Engine& engine) {
  const Rect safe = engine.SafeArea();
  return ScaleFor({safe.w, safe.h});
}

float RectTransform::CanvasScale() const {
  return Scale(engine());
}

RectTransform::Placement RectTransform::Current() const {
  // Replaces the placement as a whole: a field left unset in `narrow` takes Placement's default,
  // not this object's value.
  if (narrow && Narrow(engine())) return *narrow;
  return {anchorMin, anchorMax, pivot, offset, size};
}

// In a 1280x720 parent at scale 1, anchors and pivot (1,0), offset (-10,10) and size 100x50 put
// the pivot at (1270,10) and the rectangle at (1170,10).
Rect RectTransform::ScreenRect() const {
  const Object& o = object();
  const Vec2 screen = engine().screenSize();
  if (fillScreen) return {0, 0, screen.x, screen.y};
  Rect parentRect = engine().SafeArea();
  if (const Object* p = o.parent()) {
    if (const auto* prt = p->GetComponentInParent<RectTransform>()) parentRect = prt->ScreenRect();
  }
  const float k = CanvasScale();
  const Placement at = Current();
  const float ax0 = parentRect.x + at.anchorMin.x * parentRect.w;
  const float ay0 = parentRect.y + at.anchorMin.y * parentRect.h;
  const float ax1 = parentRect.x + at.anchorMax.x * parentRect.w;
  const float ay1 = parentRect.y + at.anchorMax.y * parentRect.h;
  float w = (ax1 - ax0) + at.size.x * k;
  float h = (ay1 - ay0) + at.size.y * k;
  // The pivot point: between the anchors, moved by the offset.
  const float px = ax0 + (ax1 - ax0) * at.pivot.x + at.offset.x * k;
  const float py = ay0 + (ay1 - ay0) * at.pivot.y + at.offset.y * k;
  const Vec3 s = o.localScale();
  // Applied after the pivot point is fixed, so the pivot stays in place; the sign is dropped to
  // keep sizes from turning negative.
  w *= s.x < 0 ? -s.x : s.x;
  h *= s.y < 0 ? -s.y : s.y;
  return {px - at.pivot.x * w, py - at.pivot.y * h, w, h};
}

void RectTransform::OnEnable() {
  engine().ui().AddRect(*this);
}

void RectTransform::OnDisable() {
  engine().ui().RemoveRect(*this);
}

// Leaves `narrow` alone, so a narrow placement already set still applies on that canvas.
void Anchor(RectTransform& rt, Vec2 anchor, Vec2 offset, Vec2 size, Vec2 pivot) {
  rt.anchorMin = rt.anchorMax = anchor;
  rt.offset = offset;
  rt.size = size;
  rt.pivot = pivot;
}

void Stretch(RectTransform& rt) {
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.pivot = {0.5f, 0.5f};
  rt.offset = {};
  rt.size = {};
}
