#pragma once
// What the renderer draws (placeholder until the rendering service is written).
class Engine;
class RenderWorld {
 public:
  explicit RenderWorld(Engine& engine) : engine_(engine) {}

 private:
  Engine& engine_;
};
