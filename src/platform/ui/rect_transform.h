#pragma once
// Screen-space layout of a UI object. Positions are in reference pixels of a 1280x720 canvas that
// scales so that the whole reference canvas fits the screen: by the height on screens wider than
// 16:9, by the width on narrower ones (4:3, square); screen rectangles are pixels with the origin
// at the top-left. Objects anchored to an edge stay at that edge whatever the shape.
//
// The anchors are fractions of the parent's rectangle (0,0 = its top-left corner, 1,1 = its
// bottom-right); the pivot is a fraction of this rectangle. With equal anchors the rectangle has
// size `size` and its pivot sits `offset` from the anchor point; with spread anchors it stretches
// and `size` is added to the spread. The object's scale scales the rectangle about its pivot.
#include "platform/objects/component.h"
#include "platform/objects/math_types.h"

class RectTransform : public Component {
 public:
  COMPONENT_CLONE(RectTransform)
  static constexpr float kReferenceWidth = 1280;
  static constexpr float kReferenceHeight = 720;
  // Pixels per reference pixel on a screen of that size.
  static float ScaleFor(Vec2 screen);

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offset;  // reference pixels, y down
  Vec2 size{100, 100};
  // On a UI root: roots with a higher order are drawn above (and take the pointer before) those
  // with a lower one, whatever their creation order; equal orders go by creation.
  int sortingOrder = 0;

  // The rectangle on screen, in pixels.
  Rect ScreenRect() const;
  // Pixels per reference pixel on the current screen.
  float CanvasScale() const;
  bool ContainsScreenPoint(Vec2 p) const { return ScreenRect().Contains(p); }

  // Registers with the UI layer while shown, so it finds its objects without a scan of the scene.
  void OnEnable() override;
  void OnDisable() override;
};

// Sets the common layouts in one call.
void Anchor(RectTransform& rt, Vec2 anchor, Vec2 offset, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
void Stretch(RectTransform& rt);  // fills the parent
