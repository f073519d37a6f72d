/*
 * Gathers raw input events into a state the game can poll once per frame. The setters compare each
 * new button or key level with the held one and raise a one-frame flag when it changes, while
 * touches are merged by finger id. EndFrame closes the frame: flags and ended touches go, held
 * levels stay. Withhold masks most reads until then, leaving the stored state intact.
 */
#include "platform/objects/input.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {
// Indexed by the value of Key, so the names must stand in the order of the enumerators. Too many
// names fail to compile; too few leave empty names at the end.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kKeyNames = {
    "left", "right", "up", "down", "d", "space", "escape", "enter", "f11", "f12",
    "1",    "2",     "3",  "4",    "5", "6",     "e",      "a",     "w",   "q"};
}

std::optional<Key> KeyFromName(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i) {
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

// The key must be a real one: Key::Count would index past the end of the table.
std::string_view KeyName(Key key) {
  return kKeyNames[static_cast<size_t>(key)];
}

Vec2 Input::joystick() const {
  if (withheld_) return {};
  // Tested for presence, not for size: a screen stick resting at (0, 0) still overrides the
  // gamepad.
  if (screenJoystick_) return *screenJoystick_;
  return gamepadStick_;
}

void Input::SetMouseButton(bool down) {
  // Repeating the same level raises nothing. A press and release within one frame leave both flags
  // set with the button no longer held.
  if (down && !mouseHeld_) mouseDown_ = true;
  if (!down && mouseHeld_) mouseUp_ = true;
  mouseHeld_ = down;
}

void Input::SetRightMouseButton(bool down) {
  if (down && !rightHeld_) rightDown_ = true;
  if (!down && rightHeld_) rightUp_ = true;
  rightHeld_ = down;
}

void Input::AddWheel(int notchesDown) {
  constexpr int64_t kMost = 1000;  // far past any real frame's turn; keeps the sum from overflowing
  wheel_ = static_cast<int>(std::clamp<int64_t>(int64_t{wheel_} + notchesDown, -kMost, kMost));
}

void Input::SetKey(Key k, bool down) {
  const size_t i = Index(k);
  if (down && !held_[i]) down_[i] = true;
  if (!down && held_[i]) up_[i] = true;
  held_[i] = down;
}

void Input::SetTouch(const Touch& t) {
  for (Touch& existing : touches_) {
    if (existing.fingerId != t.fingerId) continue;
    if (existing.phase == TouchPhase::Began) {
      // A finger that came down this frame reads as coming down, wherever it went since; one
      // that also lifted lifts in the next frame. A quick tap or an instant drag is not lost.
      existing.position = t.position;
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        // Keeps one pending lift per finger, the latest.
        std::erase_if(nextLifts_, [&](const Touch& l) { return l.fingerId == t.fingerId; });
        nextLifts_.push_back(t);
      }
      return;
    }
    existing = t;
    return;
  }
  touches_.push_back(t);
}

void Input::Withhold() {
  withheld_ = true;
  lifted_.clear();
  for (const Touch& t : touches_) {
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) lifted_.push_back(t);
  }
}

void Input::EndFrame() {
  withheld_ = false;
  lifted_.clear();
  mouseDown_ = mouseUp_ = false;
  rightDown_ = rightUp_ = false;
  wheel_ = 0;
  down_.fill(false);
  up_.fill(false);
  gamepadSouthDown_ = false;
  gamepadStartDown_ = false;
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  // Must come before the lifts are replayed: SetTouch would see a touch still in Began and queue
  // its lift again instead of applying it.
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;
  for (const Touch& lift : std::exchange(nextLifts_, {})) SetTouch(lift);
}
