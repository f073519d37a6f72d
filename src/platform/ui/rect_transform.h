#pragma once
// Screen-space layout of a UI object. Positions are in reference pixels of a canvas laid over the
// screen's safe area (the screen less its insets, Engine::SafeArea); screen rectangles are pixels
// with the origin at the top-left. The canvas has one of two shapes:
//   - wide, on a safe area at least kNarrowAspect wide for its height: the 1280x720 reference
//     canvas, scaled so that it fits whole (by the height on screens wider than 16:9, by the width
//     on 16:10);
//   - narrow (square, 4:3, portrait): 720 reference pixels tall and at least 360 wide, scaled by
//     the height unless the width allows less, so that buttons and texts are as large as on a
//     1280x720 screen. Here each object takes its `narrow` placement when it has one: the layout
//     rearranges instead of shrinking.
// Objects anchored to an edge stay at that edge whatever the shape.
//
// The anchors are fractions of the parent's rectangle (0,0 = its top-left corner, 1,1 = its
// bottom-right); the pivot is a fraction of this rectangle. With equal anchors the rectangle has
// size `size` and its pivot sits `offset` from the anchor point; with spread anchors it stretches
// and `size` is added to the spread. The object's scale scales the rectangle about its pivot.
#include <optional>

#include "platform/objects/component.h"
#include "platform/objects/math_types.h"

class RectTransform : public Component {
 public:
  COMPONENT_CLONE(RectTransform)
  static constexpr float kReferenceWidth = 1280;
  static constexpr float kReferenceHeight = 720;
  // The width over the height below which the canvas is narrow.
  static constexpr float kNarrowAspect = 1.6f;
  static constexpr float kNarrowMinWidth = 360;
  // Whether a safe area of that size has the narrow canvas.
  static bool NarrowFor(Vec2 area);
  // Pixels per reference pixel on a safe area of that size.
  static float ScaleFor(Vec2 area);
  // The same for the engine's screen and insets now.
  static bool Narrow(const Engine& engine);
  static float Scale(const Engine& engine);

  // Where the object lies in its parent's rectangle (the fields below with these names).
  struct Placement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 offset;
    Vec2 size{100, 100};
  };

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offset;  // reference pixels, y down
  Vec2 size{100, 100};
  // On a UI root: roots with a higher order are drawn above (and take the pointer before) those
  // with a lower one, whatever their creation order; equal orders go by creation.
  int sortingOrder = 0;
  // The placement on the narrow canvas, when it differs.
  std::optional<Placement> narrow;
  // A background: it covers the whole screen, the insets included, whatever its parent.
  bool fillScreen = false;

  // The rectangle on screen, in pixels.
  Rect ScreenRect() const;
  // The placement the current canvas takes (narrow or this one).
  Placement Current() const;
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
