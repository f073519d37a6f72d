#pragma once
// 2D physics on Box2D (placeholder until the physics service is written).
class Engine;
class Physics {
 public:
  explicit Physics(Engine& engine) : engine_(engine) {}
  // One fixed step: push code-moved bodies to the simulation, step, pull poses, dispatch contacts.
  void FixedStep(float dt) { (void)dt; }

 private:
  Engine& engine_;
};
