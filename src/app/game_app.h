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
#include "app/session_recording.h"
#include "core/game_state.h"

class Engine;
class Renderer;
class SettingsStore;

class GameApp {
 public:
  explicit GameApp(AppOptions options);
  ~GameApp();
  // Returns the exit status.
  int Run();
  // For a process about to end: closes the store (a save still being written lands first, the
  // lock is let go), after which nothing of the run needs to reach the disk. The engine and its
  // objects are left for the process's end to take; the app must not run again.
  void CloseStore();

 private:
  bool Setup();
  int RunHeadless();
  int RunWindowed();
  // One frame of a windowed run: events, script, engine frame; false when the run ends.
  bool WindowedFrame();
  // The engine's screen follows the window's drawable pixels (fed, so recordings keep it).
  void SyncScreenSize();
  // Puts the window in full screen or back and remembers the choice in the store, where the next
  // start finds it (a command line's choice belongs here too). Nothing without a window.
  void SetFullscreen(bool on);
  // F11 and Alt+Enter (and a script's "key down f11" in a window).
  void ToggleFullscreen();
  void SetWindowIcon();  // the game's icon on the window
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
  // False, with a message, when an output path names the store or one of its files.
  bool OutputAllowed(const std::string& what, const std::string& path) const;
  // The checks of the script before it runs: a replay's lines that write files, and outputs
  // aimed at the store. False with a message naming the line.
  bool ScriptAllowed(const std::string& storePath) const;
  // Opens the store for this game alone. False when it cannot be played on; in a window that is
  // said on the screen (*notice set), headless on stderr.
  bool OpenStore(const std::string& storePath, std::optional<std::string>* notice);
  // The banner the player sees after F12 or F10: where the file went ("SCREENSHOT" or
  // "RECORDING" SAVED IN ...), or that it failed (path empty).
  void TellSaved(const std::string& what, const std::string& path);
  void ShowBanner(const std::string& text);
  // F10: the session so far and its starting store, into the data folder.
  void SaveRecording();
  bool Finish();

  // Every input reaches the game through these, so the recording holds what the game got.
  void FeedKey(Key key, bool down);
  void FeedMouse(Vec2 screen, std::optional<bool> buttonDown);
  void FeedRightMouse(Vec2 screen, bool down);
  void FeedWheel(int notchesDown);
  void FeedTouch(const Touch& touch);
  void FeedJoystick(Vec2 axes);
  void FeedGamepad(Vec2 axes);
  void FeedGamepadJump();
  void FeedGamepadStart();
  void FeedWindowClose();
  void FeedAppPause(bool background);
  // The page asks for a pause as the pause button would (a phone turned upright).
  void FeedPauseRequest();
  void FeedScreenSize(int width, int height);
  // Runs one frame of `dt` seconds, recorded with its step.
  void RunFrame(double dt);

  AppOptions options_;
  std::unique_ptr<SettingsStore> store_;
  GameState state_;  // the run's, for every scene the engine builds: it outlives the engine
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Renderer> renderer_;
  std::string contentDir_;                       // the content folder, for the window's icon
  std::unique_ptr<SessionRecording> recording_;  // in a window always (F10), else with --record
  SDL_GameController* pad_ = nullptr;            // the gamepad in use, if any
  std::chrono::steady_clock::time_point lastFrame_;
  std::vector<ScriptCommand> script_;
  size_t scriptPos_ = 0;
  double scriptResumeAt_ = 0;
  double elapsed_ = 0;  // unscaled frame time since start
  bool scriptQuit_ = false;
  std::optional<double> scriptFrameDt_;  // a `frame` command's step for the coming frame
  int pressReleasePending_ = 0;          // frames until the release of a `press`
  std::string pressName_;
  int pressLine_ = 0;
  bool noticeOnly_ = false;  // the world could not be played: the window only says why
};
