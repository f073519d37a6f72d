#pragma once
// Draws a sprite at its object's world position, rotation and scale (a negative scale mirrors),
// sized sprite pixels / pixelsPerUnit world units at scale 1.
//
// Shown while the component is enabled and its object active in the hierarchy, it has a sprite
// and its colour's alpha is above 0. Draw order (RenderWorld): larger world z is farther and is
// drawn first; at equal z, lower sortingOrder first; then the object created first; then the
// component created first.
#include <cstdint>

#include "platform/objects/component.h"
#include "platform/objects/math_types.h"
#include "platform/render/sprite.h"

class RenderWorld;

// Where a sprite lands in the world: the unrotated rectangle (x, y its lower-left corner), turned
// by `rotation` degrees (counter-clockwise) about `pivot`, with the image mirrored as flagged.
struct SpriteQuad {
  Rect rect;
  Vec2 pivot;
  float rotation = 0;
  bool mirrorX = false, mirrorY = false;
  float z = 0;
};

class SpriteRenderer : public Component {
  // The flags come first, in the word the component's own flags leave, so that a block's sprite
  // fits 88 bytes.
  bool dynamic_ = false;

 public:
  COMPONENT_CLONE(SpriteRenderer)
  SpriteRenderer();
  explicit SpriteRenderer(Sprite sprite, Color color = {});
  // A copy draws the same sprite the same way and is registered when it is first enabled.
  SpriteRenderer(const SpriteRenderer& other);
  ~SpriteRenderer() override;

  // Drawn after the UI layer instead of before it, in the same order among themselves (a drag
  // icon or a tooltip that follows the pointer over the panels).
  bool overUi = false;
  // Drawn in its own colours whatever the camera's light level (the sky, the sun, a fire).
  bool unlit = false;
  bool flipX = false;
  bool flipY = false;
  Color color;  // tint: multiplies the pixels' colour; its alpha multiplies their alpha
  int sortingOrder = 0;
  // Set by an Animator's alpha track; multiplies color.a when drawn (color stays as the game set
  // it).
  float animatedAlpha = 1;

  const Sprite& sprite() const { return sprite_; }
  void SetSprite(Sprite sprite);
  // Drawn every frame the camera sees it even though nothing reports its moves (for objects moved
  // by something other than code or a physics body). Sprites on or under a Rigidbody are so
  // without this.
  void SetDynamic(bool dynamic);
  bool dynamic() const { return dynamic_; }

  Color EffectiveColor() const { return {color.r, color.g, color.b, color.a * animatedAlpha}; }
  // Enabled, on an active object, with a sprite and a visible alpha.
  bool visible() const;
  SpriteQuad Quad() const;
  // The axis-aligned world box around the drawn quad.
  Rect WorldBounds() const;
  uint64_t serial() const { return serial_; }

  void OnEnable() override;
  void OnDisable() override;
  bool GoesWithItsService() const override { return true; }
  void OnTransformChanged() override;

 private:
  friend class RenderWorld;
  Sprite sprite_;
  uint64_t serial_ = 0;
  RenderWorld* world_ = nullptr;  // while registered
  uint32_t entry_ = 0;            // index of this sprite's entry in world_
  uint32_t worldGeneration_ = 0;  // world_'s generation when it was added (RenderWorld::Rebuild)
};
