#pragma once
// A UI image: a sprite stretched over its object's RectTransform rectangle, or a plain rectangle
// of its colour when it has no sprite. The colour tints the sprite (multiplies) and its alpha
// multiplies the pixels' alpha. A raycast target stops pointer presses from reaching what lies
// beneath it (see Ui). Drawn only as part of the UI layer (under a UI root, see Ui). A sprite on an
// object with a local rotation is drawn turned by it (counter-clockwise, as in the world) about
// the RectTransform's pivot; hit tests keep the unturned rectangle.
#include "platform/objects/component.h"
#include "platform/objects/math_types.h"
#include "platform/render/sprite.h"

class UiImage : public Component {
 public:
  COMPONENT_CLONE(UiImage)
  UiImage() = default;
  explicit UiImage(Sprite s, Color c = {}) : sprite(std::move(s)), color(c) {}

  Sprite sprite;  // none: a plain rectangle of `color`
  Color color;
  bool raycastTarget = true;
  // Fits the sprite inside the rectangle with its own proportions, centred, instead of stretching.
  bool preserveAspect = false;
  // Set by an Animator's alpha track; multiplies color.a when drawn.
  float animatedAlpha = 1;

  Color EffectiveColor() const { return {color.r, color.g, color.b, color.a * animatedAlpha}; }
  // Where the image is drawn within `rect` (the rectangle itself unless preserveAspect).
  Rect DrawRect(Rect rect) const;
};
