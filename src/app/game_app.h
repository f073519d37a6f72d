#pragma once
// The program: builds the engine and the scenes, then runs frames in a window or headless, feeding
// input from SDL or from a script, and writes the state dump and screenshots.
#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/script.h"

class Engine;
class Renderer;
class SettingsStore;

class GameApp {
 public:
  explicit GameApp(AppOptions options);
  ~GameApp();
  // Returns the exit status.
  int Run();

 private:
  bool Setup();
  int RunHeadless();
  int RunWindowed();
  // One frame of a windowed run: events, script, engine frame; false when the run ends.
  bool WindowedFrame();
  // After the last windowed frame: the dump and screenshot, then the window closes. Returns the
  // exit status.
  int EndWindowed();
  // Runs script commands due now; false when a command failed (message printed).
  bool StepScript();
  bool RunCommand(const ScriptCommand& c);
  Vec2 ToScreen(const ScriptCommand& c) const;
  bool PointerAtObject(const std::string& name, bool down, int line);
  // Where a tap meets the shown object of that name, in screen pixels (as `press` taps it).
  std::optional<Vec2> ObjectTapPoint(const std::string& name) const;
  // A browser test's question: "object NAME" (where `press NAME` would tap) or "world X Y" (that
  // world point on the screen); the answer is "X Y" in screen pixels, empty when there is none.
  std::string PageQuery(const std::string& query) const;
  bool Screenshot(const std::string& path);
  bool Dump(const std::string& path);
  void TellScreenshot(const std::string& path);  // path empty: the screenshot failed
  bool Finish();

  AppOptions options_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Renderer> renderer_;
  SDL_GameController* pad_ = nullptr;  // the gamepad in use, if any
  std::chrono::steady_clock::time_point lastFrame_;
  std::vector<ScriptCommand> script_;
  size_t scriptPos_ = 0;
  double scriptResumeAt_ = 0;
  double elapsed_ = 0;  // unscaled frame time since start
  bool scriptQuit_ = false;
  int pressReleasePending_ = 0;  // frames until the release of a `press`
  std::string pressName_;
  int pressLine_ = 0;
};
