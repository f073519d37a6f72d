#pragma once
// Sound (placeholder until the audio service is written).
class Engine;
class Audio {
 public:
  Audio(Engine& engine, bool openDevice) : engine_(engine) { (void)openDevice; }
  void Update() {}

 private:
  Engine& engine_;
};
