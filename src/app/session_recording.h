#pragma once
// A played session as a script (script.h): a header naming where it started, then every input
// that reached the game, in the order it came, each frame ended by its step (`frame DT`). Run
// headless from a copy of the store it started from, it gives the same frames with the same inputs:
// the same state, the same pixels.
//
// Positions are screen pixels and steps are written with the fewest digits that read back to the
// same float or double, so a replay feeds the very values the session had. Nothing but the game's
// own inputs is kept: keys the game knows, the pointer, fingers, the gamepad, the window closing,
// the app going to the background, the screen's size and the banners the program showed.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_options.h"
#include "platform/objects/input.h"
#include "platform/objects/math_types.h"

class SessionRecording {
 public:
  // `startingStore`: the store file's bytes as the session found them, written beside every saved
  // recording.
  SessionRecording(std::string header, std::string startingStore);

  // The header of a session run with these options, its engine seeded with `seed`: the version,
  // the scene, the platform, the ads, the store, and the "# options:" line --replay reads.
  static std::string Header(const AppOptions& options, uint64_t seed);
  // The starting store's file beside a recording: "dir/name.txt" -> "dir/name-store.db".
  static std::string StorePathFor(const std::string& recordingPath);
  // The options of a recording's "# options:" line, split into words; nullopt when it has none.
  static std::optional<std::vector<std::string>> OptionsOf(const std::string& recordingText);
  // The version of its "# version:" line; empty when it has none.
  static std::string VersionOf(const std::string& recordingText);

  // Also writes every line to this file (and the starting store beside it now), each frame
  // flushed before it runs, so a crash keeps every frame up to the one it crashed in.
  bool StreamTo(const std::string& path, std::string* error);
  // Writes what the stream has not got yet; false when a write to it has failed.
  bool FinishStream(std::string* error);

  void OnKey(Key key, bool down);
  void OnMouseMove(Vec2 screen);
  void OnMouseButton(Vec2 screen, bool down, bool right = false);
  void OnWheel(int notchesDown);
  void OnTouch(const Touch& touch);
  void OnJoystick(Vec2 axes);
  void OnGamepad(Vec2 axes);
  void OnGamepadJump();
  void OnGamepadStart();
  void OnWindowClose();
  void OnAppPause(bool background);
  void OnPauseRequest();
  void OnResize(int width, int height);
  void OnBanner(std::string_view text);
  // Ends the frame: its inputs so far run in a frame of `dt` seconds.
  void EndFrame(double dt);

  // Writes the session up to its last whole frame to `path`, and the starting store to
  // StorePathFor(path). False with *error naming the file that could not be written.
  bool Save(const std::string& path, std::string* error) const;

  const std::string& text() const { return text_; }
  uint64_t frames() const { return frames_; }

 private:
  void Line(std::string_view line);

  std::string text_;
  size_t wholeFrames_ = 0;  // text_ up to the end of the last frame line
  uint64_t frames_ = 0;
  std::string startingStore_;
  std::ofstream stream_;
  std::string streamPath_;
  size_t streamed_ = 0;  // text_ written to the stream
};
