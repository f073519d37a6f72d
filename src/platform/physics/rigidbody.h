#pragma once
// A physics body for its object. The colliders of the object and of its descendants (down to the
// next Rigidbody) are fixtures of this body.
//
// The body exists while the component is enabled on an active object. After each physics step the
// body's pose is written to the object; code that moves the object (SetPosition, SetLocalRotation,
// moving a parent, ...) teleports the body. Settings made before the body exists are applied when
// it is made; a copy takes the settings and the current velocity, never the body.
#include <cstddef>
#include <vector>

#include "platform/objects/component.h"
#include "platform/objects/math_types.h"

class b2Body;
class Collider;

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode { Force, Impulse };

class Rigidbody : public Component {
 public:
  COMPONENT_CLONE(Rigidbody)
  // Its body writes the object's pose without OnTransformChanged.
  bool MovesItsObject() const override { return true; }
  Rigidbody() = default;
  explicit Rigidbody(BodyType type) : type_(type) {}
  Rigidbody(const Rigidbody& other);

  BodyType bodyType() const { return type_; }
  void SetBodyType(BodyType type);

  // World units per second.
  Vec2 velocity() const;
  // Also wakes a sleeping body.
  void SetVelocity(Vec2 velocity);
  // Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  // A force acts during the next physics step; an impulse changes the velocity at once. Ignored
  // while there is no body.
  void AddForce(Vec2 force, ForceMode mode = ForceMode::Force);
  void AddImpulse(Vec2 impulse) { AddForce(impulse, ForceMode::Impulse); }

  // Multiplies the world's gravity for this body.
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  // The body does not turn.
  bool fixedRotation() const { return fixedRotation_; }
  void SetFixedRotation(bool fixed);
  // The body's mass when > 0 (default 1), whatever the colliders' densities; <= 0: the mass comes
  // from the colliders' densities and areas.
  float mass() const { return mass_; }
  void SetMass(float mass);
  // The mass the body has now (the setting until the body exists).
  float currentMass() const;
  float linearDamping() const { return linearDamping_; }
  void SetLinearDamping(float damping);
  float angularDamping() const { return angularDamping_; }
  void SetAngularDamping(float damping);
  bool sleepingAllowed() const { return sleepingAllowed_; }
  void SetSleepingAllowed(bool allowed);
  // Asleep: at rest, not simulated until something wakes it (Physics explains what does).
  bool isAwake() const;
  void WakeUp();
  // A dynamic body that falls asleep leaves the simulation altogether (it is "parked"): its
  // colliders stay where they are as static ones, so it costs no more than a block, until it is
  // woken. For the many small bodies that lie about (loose items). Off by default.
  bool parkedWhileAsleep() const { return parkedWhileAsleep_; }
  void SetParkedWhileAsleep(bool park) { parkedWhileAsleep_ = park; }
  bool parked() const { return parked_; }

  // Whether the Box2D body exists now (not while parked).
  bool simulated() const { return body_ != nullptr; }
  // Colliders whose fixtures this body holds now.
  const std::vector<Collider*>& colliders() const { return colliders_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformChanged() override;

 private:
  friend class Physics;
  BodyType type_ = BodyType::Dynamic;
  Vec2 velocity_;
  float angularVelocity_ = 0;  // degrees per second
  float gravityScale_ = 1;
  bool fixedRotation_ = false;
  float mass_ = 1;
  float linearDamping_ = 0;
  float angularDamping_ = 0.05f;
  bool sleepingAllowed_ = true;
  bool parkedWhileAsleep_ = false;

  // Live state, never copied.
  b2Body* body_ = nullptr;
  std::vector<Collider*> colliders_;
  // The rotation last exchanged with the body, so an unturned body writes back the exact degrees.
  float syncedRad_ = 0;
  float syncedDeg_ = 0;
  // The body was awake when its pose was last written to the object.
  bool poseAwake_ = true;
  bool parked_ = false;  // out of the simulation, its colliders static (body_ is null)
};
