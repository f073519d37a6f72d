#pragma once
// Scripted input for headless and test runs: one command a line, '#' starts a comment.
//
//   wait S                              let S seconds of frame time pass
//   key down|up NAME                    NAME: left right up down d space escape enter f11 f12
//                                       1 2 3 4 5 6 e a w q
//   mouse down|up|move [screen] X Y     world coordinates, or pixels with "screen"
//   mouse down|up right [screen] X Y    the right button there
//   click [right] [screen] X Y          left (or right) button down and up in one frame
//   wheel down|up [N]                   the mouse wheel turns N notches (1 to 100, default 1)
//                                       towards the player (down) or away (up)
//   touch began|moved|stationary|ended|cancelled ID [screen] X Y
//   joystick H V                        the virtual joystick's axes, each in [-1, 1]
//   gamepad H V                         the gamepad's left stick; "gamepad jump" presses south,
//                                       "gamepad start" presses Start
//   press NAME | hold NAME | release NAME   a real pointer on the centre of a named UI object
//                                       (or, when something covers the centre, on a part of it
//                                       that shows)
//   window close                        the window closes (as the close button or SIGTERM): the
//                                       game is told, then the run ends
//   app background|foreground           the app goes to the background or comes back (phones)
//   app pause                           the page cannot be seen (a phone held upright): the game
//                                       pauses as its pause button would
//   screenshot FILE | dump FILE | quit
//
// What a recording of a session (session_recording.h) needs besides:
//   frame DT                            one frame of DT seconds (0 to 1) instead of the run's own
//                                       step; the next command runs in the frame after it
//   resize W H                          the screen becomes W x H pixels (window resized)
//   banner TEXT                         the banner shows TEXT, as after F12 or F10 in a window;
//                                       TEXT is one word, with %20 for a space, %0A for a line
//                                       break, %23 for '#' and %25 for '%'
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects/input.h"
#include "platform/objects/math_types.h"

struct ScriptCommand {
  enum class Kind {
    Wait,
    Key,
    Mouse,
    Click,
    Wheel,
    Touch,
    Joystick,
    Gamepad,
    GamepadJump,
    GamepadStart,
    WindowClose,
    AppBackground,
    AppForeground,
    AppPause,
    Press,
    Hold,
    Release,
    Screenshot,
    Dump,
    Quit,
    Frame,
    Resize,
    Banner
  };
  enum class Action { Down, Up, Move };
  Kind kind = Kind::Wait;
  int line = 0;
  double seconds = 0;  // of a wait, or of a frame
  Key key = Key::Left;
  Action action = Action::Down;
  TouchPhase phase = TouchPhase::Began;
  int fingerId = 0;
  bool screen = false;  // X Y are pixels rather than world units
  bool right = false;   // of a mouse button or click: the right button
  int notches = 0;      // of a wheel: positive towards the player (down)
  Vec2 point;
  std::string text;           // object name, file, or banner text
  int width = 0, height = 0;  // of a resize
};

struct ScriptParseResult {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line N: ..." naming the bad line; empty when the script is good
};

ScriptParseResult ParseScript(const std::string& text);

// The banner text as one word of a script line, and back (nullopt for a bad '%' sequence).
std::string EncodeBannerText(std::string_view text);
std::optional<std::string> DecodeBannerText(std::string_view word);
