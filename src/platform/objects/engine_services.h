#pragma once
// What the engine's object model asks of the services the engine owns (physics, the UI, audio,
// the render world, the ads SDK), without seeing them: their part when a scene goes as a whole,
// and the main camera. The engine's frame loop (platform/engine/), the one folder that sees every
// service, makes them and answers these.
#include <vector>

#include "platform/objects/math_types.h"

class Camera;
class Object;

class EngineServices {
 public:
  virtual ~EngineServices() = default;

  // A scene goes as a whole; `staying` are the roots that stay. Returns whether physics goes as a
  // whole too, so that objects made only of components that go with their services may be skipped
  // (Component::GoesWithItsService).
  virtual bool BeginTeardown(const std::vector<const Object*>& staying) = 0;
  // Whether physics still goes as a whole after the objects went (nothing simulated was made
  // meanwhile).
  virtual bool EndsWholesale() const = 0;
  // The teardown is over; `anySkipped`: some objects were skipped and the render world sorts the
  // sprites that are left again.
  virtual void EndTeardown(bool anySkipped) = 0;

  // The camera of the first active object tagged "MainCamera", or nullptr.
  virtual Camera* MainCamera() const = 0;
  virtual Vec2 ScreenToWorld(Vec2 screen) const = 0;
  virtual Vec2 WorldToScreen(Vec2 world) const = 0;
};
