#include "platform/ui/rect_transform.h"

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/ui/ui.h"

float RectTransform::ScaleFor(Vec2 screen) {
  const float byHeight = screen.y / kReferenceHeight, byWidth = screen.x / kReferenceWidth;
  return byWidth < byHeight ? byWidth : byHeight;
}

float RectTransform::CanvasScale() const {
  return ScaleFor(engine().screenSize());
}

Rect RectTransform::ScreenRect() const {
  const Object& o = object();
  Rect parentRect{0, 0, engine().screenSize().x, engine().screenSize().y};
  if (const Object* p = o.parent()) {
    if (const auto* prt = p->GetComponentInParent<RectTransform>()) parentRect = prt->ScreenRect();
  }
  const float k = CanvasScale();
  const float ax0 = parentRect.x + anchorMin.x * parentRect.w;
  const float ay0 = parentRect.y + anchorMin.y * parentRect.h;
  const float ax1 = parentRect.x + anchorMax.x * parentRect.w;
  const float ay1 = parentRect.y + anchorMax.y * parentRect.h;
  float w = (ax1 - ax0) + size.x * k;
  float h = (ay1 - ay0) + size.y * k;
  // The pivot point: between the anchors, moved by the offset.
  const float px = ax0 + (ax1 - ax0) * pivot.x + offset.x * k;
  const float py = ay0 + (ay1 - ay0) * pivot.y + offset.y * k;
  const Vec3 s = o.localScale();
  w *= s.x < 0 ? -s.x : s.x;
  h *= s.y < 0 ? -s.y : s.y;
  return {px - pivot.x * w, py - pivot.y * h, w, h};
}

void RectTransform::OnEnable() {
  engine().ui().AddRect(*this);
}

void RectTransform::OnDisable() {
  engine().ui().RemoveRect(*this);
}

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
