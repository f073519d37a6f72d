#pragma once
// Per-frame input state. The program fills it from SDL events or from a script before each frame;
// the engine and the game only read it. Screen positions are pixels, origin at the top-left corner.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/objects/math_types.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;  // screen pixels
};

enum class Key {
  Left,
  Right,
  Up,
  Down,
  D,
  Space,
  Escape,
  Enter,
  F11,
  F12,
  Num1,  // the digit keys of the main block: the short bar's slots
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  E,
  A,  // A and D walk, W jumps, as the arrows do; Q drops
  W,
  Q,
  Count
};

// Script and dump names of keys: "left", "right", "up", "down", "d", "space", "escape", "enter",
// "f11", "f12", "1" ... "6", "e", "a", "w", "q".
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

class Input {
 public:
  // --- read by the game ---
  // While withheld (see Withhold) every read answers as if nothing were touched or pressed, but
  // for the lifting of fingers and the mouse button.
  const std::vector<Touch>& touches() const { return withheld_ ? lifted_ : touches_; }
  Vec2 mousePosition() const { return mousePosition_; }
  bool mouseHeld() const { return mouseHeld_ && !withheld_; }
  bool mouseDown() const { return mouseDown_ && !withheld_; }  // left button went down this frame
  bool mouseUp() const { return mouseUp_; }                    // left button went up this frame
  // The right button: it places and never breaks (editing/touch_control.h); the UI ignores it.
  bool rightMouseDown() const { return rightDown_ && !withheld_; }  // went down this frame
  bool rightMouseUp() const { return rightUp_; }                    // went up this frame
  // Notches the mouse wheel turned this frame: positive towards the player ("down"), negative
  // away from the player ("up").
  int wheel() const { return withheld_ ? 0 : wheel_; }
  bool GetKey(Key k) const { return held_[Index(k)] && !withheld_; }
  bool GetKeyDown(Key k) const { return down_[Index(k)] && !withheld_; }
  bool GetKeyUp(Key k) const { return up_[Index(k)]; }
  // The virtual joystick: the on-screen stick while a pointer drags it, else the gamepad stick.
  Vec2 joystick() const;
  bool gamepadSouthDown() const { return gamepadSouthDown_ && !withheld_; }
  // Start went down this frame.
  bool gamepadStartDown() const { return gamepadStartDown_ && !withheld_; }

  // For the rest of this frame the game reads no press, held touch, key or stick: something drawn
  // over the whole game (a full-screen ad) has taken them. Lifted fingers and a lifted mouse
  // button still read, so what a press began before it came (a block cursor, a drag) can end.
  // The state itself is kept, and the next frame reads it again.
  void Withhold();
  bool withheld() const { return withheld_; }

  // --- written by the program ---
  void SetMousePosition(Vec2 p) { mousePosition_ = p; }
  void SetMouseButton(bool down);
  void SetRightMouseButton(bool down);
  // Adds notches to this frame's turn (positive towards the player), which stays within +-1000.
  void AddWheel(int notchesDown);
  void SetKey(Key k, bool down);
  // Adds the touch, or updates the one with the same finger id. A finger that came down this frame
  // keeps reading Began (at its latest position); if it also lifted, it lifts in the next frame.
  void SetTouch(const Touch& t);
  void SetScreenJoystick(std::optional<Vec2> axes) { screenJoystick_ = axes; }
  void SetGamepadStick(Vec2 axes) { gamepadStick_ = axes; }
  void SetGamepadSouthDown(bool v) { gamepadSouthDown_ = v; }
  void SetGamepadStartDown(bool v) { gamepadStartDown_ = v; }
  // Clears the "this frame" flags and ended touches; touches still held become stationary.
  void EndFrame();

 private:
  static constexpr size_t Index(Key k) { return static_cast<size_t>(k); }
  std::vector<Touch> touches_;
  Vec2 mousePosition_;
  bool mouseHeld_ = false, mouseDown_ = false, mouseUp_ = false;
  bool rightHeld_ = false, rightDown_ = false, rightUp_ = false;
  int wheel_ = 0;
  std::array<bool, static_cast<size_t>(Key::Count)> held_{}, down_{}, up_{};
  std::optional<Vec2> screenJoystick_;
  Vec2 gamepadStick_;
  bool gamepadSouthDown_ = false;
  bool gamepadStartDown_ = false;
  bool withheld_ = false;
  std::vector<Touch> lifted_;     // this frame's ended touches, while withheld
  std::vector<Touch> nextLifts_;  // fingers that came down and lifted within this frame
};
