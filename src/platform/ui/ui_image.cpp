/*
 * Finds the centred area that shows a sprite undistorted.
 */
#include "platform/ui/ui_image.h"

Rect UiImage::DrawRect(Rect rect) const {
  if (!preserveAspect || !sprite || sprite.width() <= 0 || sprite.height() <= 0 || rect.w <= 0 ||
      rect.h <= 0) {
    return rect;
  }
  const float aspect = float(sprite.width()) / float(sprite.height());
  // Width is tried first: a 200x100 sprite in a 100x100 rectangle gives 100x50, moved down 25.
  float w = rect.w, h = rect.w / aspect;
  if (h > rect.h) {
    h = rect.h;
    w = rect.h * aspect;
  }
  return {rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
}
