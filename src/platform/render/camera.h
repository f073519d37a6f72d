#pragma once
// The orthographic camera. It looks along z at the x, y of its object's world position; rotation
// and scale of the object are ignored.
//
// Screen coordinates are pixels with the origin at the top-left corner and y pointing down; world
// y points up. The view is `orthographicSize` world units from its centre to its top edge, and as
// wide as the screen's aspect ratio makes it: at 1280x720 and the default size 7.2 the view is
// 25.6 x 14.4 units (16 x 9 grid cells of 1.6) and one world unit is 50 pixels.
#include "platform/objects/component.h"
#include "platform/objects/math_types.h"

class Camera : public Component {
 public:
  COMPONENT_CLONE(Camera)

  float orthographicSize = 7.2f;  // half the view height, world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // How brightly the world is lit, 0 to 1: the colour of every sprite drawn in the world is
  // multiplied by it, except unlit ones (the sky, lights) and those drawn over the UI. The
  // sprites' own tints stay as the game set them.
  float lightLevel = 1;

  // Exact inverses of each other (up to float rounding).
  Vec2 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToScreen(Vec2 world) const;
  // The world rectangle the screen shows (x, y its lower-left corner).
  Rect ViewRect() const;
  // Screen pixels per world unit.
  float PixelsPerUnit() const;
  Vec2 center() const;

  // Known to the render world from creation to destruction, so the renderer finds the main camera
  // without a scan of the scene.
  // Cameras register before every other component of a scene wakes, so the main camera (and what
  // hangs on it) can be found from the first start-up step on.
  int ExecutionOrder() const override { return -10000; }
  void Awake() override;
  void OnDestroy() override;
};
