#pragma once
// 2D colliders: boxes and circles, solid or triggers (Box2D sensors).
//
// Where a collider's fixture lives:
//  - on the body of its attachedRigidbody() — the nearest Rigidbody on its object or an ancestor —
//    placed by the object's transform relative to the body's object, so the colliders of child
//    objects move with the body. While that Rigidbody has no body (disabled), the collider is
//    dormant: it collides with nothing and no query finds it.
//  - with no Rigidbody above it, the collider is static: its fixture sits on the one static body of
//    its chunk of cells (Physics::kChunkCells square), never on a body of its own.
//  - on a UI object (one with a RectTransform on itself) the collider is a screen-space hit box:
//    its rectangle is the RectTransform's ScreenRect(); it is not simulated and only
//    Physics::PointQuery finds it.
// The object's scale scales the shape (absolute values: a mirrored object keeps its size; a circle
// takes the larger of the two scales); its rotation turns a box. The fixture's filter category is
// bit 1 << layer (layers above 15 share bit 15), taken when the fixture is made; every category
// meets every other unless Physics::IgnoreLayerCollision parts them, and queries read the object's
// layer when they run. A fixture exists while the component is enabled on an active object;
// changing the shape, the trigger flag or the transform rebuilds it.
#include <cstdint>

#include "platform/objects/component.h"
#include "platform/objects/math_types.h"

class b2Fixture;
class Rigidbody;
class RectTransform;
class Collider;

// A solid contact, as a component's OnCollisionEnter and OnCollisionExit hear it.
struct Collision {
  Collider* collider = nullptr;       // the other collider
  Collider* otherCollider = nullptr;  // this side's collider
  Object* gameObject() const;         // the other collider's object
};

class Collider : public Component {
 public:
  Collider() = default;
  // A copy takes the settings only; it gets its own fixture once enabled.
  Collider(const Collider& other);

  // A trigger reports trigger contacts and lets bodies pass through.
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }  // restitution, 0..1
  void SetBounciness(float bounciness);
  // Mass per square unit; sets the body's centre of mass, or its mass when Rigidbody::mass <= 0.
  // Triggers carry no mass.
  float density() const { return density_; }
  void SetDensity(float density);
  // Centre of the shape in the object's local units.
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 offset);

  // The nearest Rigidbody on this object or an ancestor, or nullptr (a static collider).
  Rigidbody* attachedRigidbody() const;
  // A screen-space hit box (the object carries a RectTransform).
  bool isUi() const;
  // Whether the collider takes part in contacts and queries now (it has a fixture, or it is a
  // registered UI hit box).
  bool simulated() const { return serial_ != 0; }
  // The world-space bounding box of the shape (of the screen rectangle converted to the world for a
  // UI hit box).
  Rect Bounds() const;

  void OnEnable() override;
  void OnDisable() override;
  bool GoesWithItsService() const override { return true; }
  void OnDestroy() override;
  void OnTransformChanged() override;

  // The shape in the object's local units, before the transform.
  struct LocalShape {
    bool circle = false;
    Vec2 center;
    Vec2 size;  // box: full width and height
    float radius = 0;
  };
  virtual LocalShape localShape() const = 0;

 protected:
  // Subclasses call this when their shape changed.
  void ShapeChanged();

 private:
  friend class Physics;
  // Settings, copied with the component; the live state's two flags share their first word.
  bool isTrigger_ = false;
  bool live_ = false;     // between OnEnable and OnDisable
  bool inChunk_ = false;  // the fixture sits on a static chunk body
  float friction_ = 0.4f;
  float bounciness_ = 0;
  float density_ = 1;
  Vec2 offset_;

  // Live state, never copied, in an order that leaves no gaps (every block has a collider). The
  // fixture's placement in its body's frame is kept to notice changes.
  struct Placement {
    bool circle = false;
    Vec2 center;
    Vec2 half;        // box half extents
    float angle = 0;  // radians
    float radius = 0;
    bool operator==(const Placement&) const = default;
  };
  Placement placed_;
  b2Fixture* fixture_ = nullptr;
  Rigidbody* host_ = nullptr;  // the Rigidbody whose body holds the fixture
  int64_t chunkKey_ = 0;
  const RectTransform* ui_ = nullptr;  // registered as a UI hit box
  uint64_t serial_ = 0;  // changes whenever the fixture is made; 0 while not simulated
};

class BoxCollider : public Collider {
 public:
  COMPONENT_CLONE(BoxCollider)
  explicit BoxCollider(Vec2 size = {1, 1}, Vec2 offset = {});

  Vec2 size() const { return size_; }
  void SetSize(Vec2 size);
  LocalShape localShape() const override;

 private:
  Vec2 size_;
};

class CircleCollider : public Collider {
 public:
  COMPONENT_CLONE(CircleCollider)
  explicit CircleCollider(float radius = 0.5f, Vec2 offset = {});

  float radius() const { return radius_; }
  void SetRadius(float radius);
  LocalShape localShape() const override;

 private:
  float radius_;
};
