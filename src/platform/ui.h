#pragma once
// UI layer (placeholder until the UI service is written).
class Engine;
class Ui {
 public:
  explicit Ui(Engine& engine) : engine_(engine) {}
  // Turns this frame's pointers into press/release/enter/leave events on UI objects.
  void DispatchPointerEvents() {}

 private:
  Engine& engine_;
};
