/*
 * Turns the text of an input script into typed commands, one for each line that holds words, in
 * the order the lines stand. ParseScript drops a line's comment, splits the rest into words and
 * lets the first word choose a branch, which checks the remaining words and fills one
 * ScriptCommand. The helpers report bad input through an empty optional or an error text, and the
 * first bad line ends the parse with an empty command list. Banner texts travel percent-encoded,
 * so that a text with spaces still counts as one word.
 */
#include "app/script.h"

#include <cmath>
#include <sstream>
#include <string_view>

#include "platform/store/number_text.h"

namespace {

// Splits at runs of whitespace, so indentation, tabs and the carriage return of a Windows line
// ending never reach a word. A blank line gives an empty list.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::optional<TouchPhase> PhaseFromName(const std::string& s) {
  if (s == "began") return TouchPhase::Began;
  if (s == "moved") return TouchPhase::Moved;
  if (s == "stationary") return TouchPhase::Stationary;
  if (s == "ended") return TouchPhase::Ended;
  if (s == "cancelled" || s == "canceled") return TouchPhase::Canceled;
  return std::nullopt;
}

constexpr float kLongestWait = 1e6f;  // seconds; a longer wait is a mistake, not a plan
constexpr float kFarthest = 1e6f;     // world units or pixels

// A finite number from lo to hi.
std::optional<float> NumberIn(const std::string& text, float lo, float hi) {
  const auto v = ParseFloat(text);
  // The isfinite test has to stay: a NaN compares false with both bounds and would pass the range
  // checks alone.
  if (!v || !std::isfinite(*v) || *v < lo || *v > hi) return std::nullopt;
  return v;
}

// Reads "[screen] X Y" starting at word i; the point must end the line.
bool ReadPoint(const std::vector<std::string>& w, size_t i, ScriptCommand& c, std::string& err) {
  // The optional word moves the index on by one, so the count check below works for both forms.
  if (i < w.size() && w[i] == "screen") {
    c.screen = true;
    ++i;
  }
  // An exact count rejects missing and surplus words alike, and it makes the two reads of w below
  // stay in range.
  if (w.size() != i + 2) {
    err = "expected X Y";
    return false;
  }
  auto x = NumberIn(w[i], -kFarthest, kFarthest);
  auto y = NumberIn(w[i + 1], -kFarthest, kFarthest);
  if (!x || !y) {
    err = "X and Y must be numbers from -1000000 to 1000000";
    return false;
  }
  c.point = {*x, *y};
  return true;
}

// A frame's step, read to the double it was written from (a recording prints it exactly).
std::optional<double> FrameSeconds(const std::string& text) {
  // Checking as a float first also turns away text that is no number, NaN and infinity before the
  // double is read.
  const std::optional<float> f = NumberIn(text, 0, 1);
  if (!f) return std::nullopt;
  // A text ParseDouble does not take ("+0.5", one too small for a double) reads as its float.
  const double d = ParseDouble(text).value_or(*f);
  // The range is tested again because rounding to float can hide a small excess: 1.00000001
  // becomes 1 as a float and passes above, but is over 1 as a double.
  if (d > 1) return std::nullopt;
  return d > 0 ? d : 0.0;  // "-0" and "-1e-50" are a zero step
}

constexpr int kLargestScreen = 16384;  // pixels a side
constexpr int kMostNotches = 100;      // of one wheel command

}  // namespace

// Escapes what would break a word in a script line: whitespace splits words, '#' starts a comment
// and '%' starts an escape. "A #1" becomes "A%20%231". Bytes from 0x80 up pass unchanged, so UTF-8
// text stays as it is.
std::string EncodeBannerText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative, count as below the space and
    // give a bad index into kHex; the cast prevents both.
    const auto b = static_cast<unsigned char>(ch);
    if (b <= ' ' || b == '#' || b == '%' || b == 0x7f) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Reverses EncodeBannerText and also takes lowercase hex digits. "%41" gives 4 * 16 + 1 = 65, the
// letter A.
std::optional<std::string> DecodeBannerText(std::string_view word) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      out += word[i];
      continue;
    }
    // An escape cut short by the end of the word yields -1 here, so "50%" and "50%2" are refused
    // without reading past the end.
    const int hi = i + 1 < word.size() ? hex(word[i + 1]) : -1;
    const int lo = i + 2 < word.size() ? hex(word[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    // Skips the two digits; the loop's own step passes the '%'.
    i += 2;
  }
  return out;
}

ScriptParseResult ParseScript(const std::string& text) {
  ScriptParseResult result;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // The cut comes before the split, so a '#' ends the line even inside a word: "dump a#b" reads
    // as "dump a".
    const size_t hash = raw.find('#');
    const std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
    const auto w = Words(line);
    // Such a line was already counted, so the numbers in errors and in c.line match the text.
    if (w.empty()) continue;
    ScriptCommand c;
    c.line = lineNo;
    std::string err;
    const std::string& verb = w[0];
    if (verb == "wait") {
      c.kind = ScriptCommand::Kind::Wait;
      // In this and later branches the word count is tested before a word is indexed, since the
      // line may hold only the verb.
      auto s = w.size() == 2 ? NumberIn(w[1], 0, kLongestWait) : std::nullopt;
      if (!s)
        err = "wait needs a number of seconds from 0 to 1000000";
      else
        c.seconds = *s;
    } else if (verb == "key") {
      c.kind = ScriptCommand::Kind::Key;
      auto k = w.size() == 3 ? KeyFromName(w[2]) : std::nullopt;
      if (w.size() != 3 || (w[1] != "down" && w[1] != "up"))
        err = "expected key down|up NAME";
      else if (!k)
        err = "unknown key '" + w[2] + "'";
      else {
        c.key = *k;
        c.action = w[1] == "down" ? ScriptCommand::Action::Down : ScriptCommand::Action::Up;
      }
    } else if (verb == "mouse") {
      c.kind = ScriptCommand::Kind::Mouse;
      const std::string_view action = w.size() > 1 ? std::string_view(w[1]) : std::string_view();
      if (action == "down")
        c.action = ScriptCommand::Action::Down;
      else if (action == "up")
        c.action = ScriptCommand::Action::Up;
      else if (action == "move")
        c.action = ScriptCommand::Action::Move;
      else
        err = "expected mouse down|up|move X Y";
      // Only a press or release takes the button word. After "mouse move", "right" is left for
      // ReadPoint, which rejects it.
      c.right = c.action != ScriptCommand::Action::Move && w.size() > 2 && w[2] == "right";
      // ReadPoint runs only after a valid action, as its message would otherwise replace the one
      // about the action.
      if (err.empty()) ReadPoint(w, c.right ? 3 : 2, c, err);
    } else if (verb == "click") {
      c.kind = ScriptCommand::Kind::Click;
      c.right = w.size() > 1 && w[1] == "right";
      ReadPoint(w, c.right ? 2 : 1, c, err);
    } else if (verb == "wheel") {
      c.kind = ScriptCommand::Kind::Wheel;
      const bool down = w.size() > 1 && w[1] == "down";
      // The count defaults to 1. A lone "wheel" gets that default too, but the size test that
      // follows refuses it before w[1] is read.
      auto n = w.size() == 3 ? ParseInt(w[2]) : std::optional<int32_t>(1);
      if (w.size() < 2 || w.size() > 3 || (!down && w[1] != "up") || !n || *n < 1 ||
          *n > kMostNotches)
        err = "expected wheel down|up [N] with N from 1 to 100";
      else
        c.notches = static_cast<int>(down ? *n : -*n);
    } else if (verb == "touch") {
      c.kind = ScriptCommand::Kind::Touch;
      auto phase = w.size() > 1 ? PhaseFromName(w[1]) : std::nullopt;
      auto id = w.size() > 2 ? ParseInt(w[2]) : std::nullopt;
      if (!phase)
        err = "expected touch began|moved|stationary|ended|cancelled ID X Y";
      else if (!id || *id < 0)
        err = "touch ID must be a whole number, 0 or more";
      else {
        c.phase = *phase;
        c.fingerId = *id;
        ReadPoint(w, 3, c, err);
      }
    } else if (verb == "joystick" || verb == "gamepad") {
      c.kind = verb == "joystick" ? ScriptCommand::Kind::Joystick : ScriptCommand::Kind::Gamepad;
      // The two button forms have one word after the verb and the axes two, so the count tells
      // them apart. "joystick jump" falls through to the axes error.
      if (verb == "gamepad" && w.size() == 2 && w[1] == "jump") {
        c.kind = ScriptCommand::Kind::GamepadJump;
      } else if (verb == "gamepad" && w.size() == 2 && w[1] == "start") {
        c.kind = ScriptCommand::Kind::GamepadStart;
      } else {
        auto h = w.size() == 3 ? NumberIn(w[1], -1, 1) : std::nullopt;
        auto v = w.size() == 3 ? NumberIn(w[2], -1, 1) : std::nullopt;
        if (!h || !v) {
          err = "expected " + verb + " H V with each in [-1, 1]";
        } else {
          c.point = {*h, *v};
        }
      }
    } else if (verb == "press" || verb == "hold" || verb == "release") {
      c.kind = verb == "press"  ? ScriptCommand::Kind::Press
               : verb == "hold" ? ScriptCommand::Kind::Hold
                                : ScriptCommand::Kind::Release;
      if (w.size() != 2)
        err = "expected " + verb + " NAME";
      else
        c.text = w[1];
    } else if (verb == "screenshot" || verb == "dump") {
      c.kind = verb == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Screenshot;
      if (w.size() != 2)
        err = "expected " + verb + " FILE";
      else
        c.text = w[1];
    } else if (verb == "window") {
      c.kind = ScriptCommand::Kind::WindowClose;
      if (w.size() != 2 || w[1] != "close") err = "expected window close";
    } else if (verb == "app") {
      const std::string what = w.size() == 2 ? w[1] : std::string();
      // Any unknown word lands on AppForeground here; the check below sets an error, so that
      // command is never stored.
      c.kind = what == "background" ? ScriptCommand::Kind::AppBackground
               : what == "pause"    ? ScriptCommand::Kind::AppPause
                                    : ScriptCommand::Kind::AppForeground;
      if (what != "background" && what != "foreground" && what != "pause")
        err = "expected app background|foreground|pause";
    } else if (verb == "frame") {
      c.kind = ScriptCommand::Kind::Frame;
      auto dt = w.size() == 2 ? FrameSeconds(w[1]) : std::nullopt;
      if (!dt)
        err = "frame needs a number of seconds from 0 to 1";
      else
        c.seconds = *dt;
    } else if (verb == "resize") {
      c.kind = ScriptCommand::Kind::Resize;
      auto width = w.size() == 3 ? ParseInt(w[1]) : std::nullopt;
      auto height = w.size() == 3 ? ParseInt(w[2]) : std::nullopt;
      if (!width || !height || *width < 1 || *height < 1 || *width > kLargestScreen ||
          *height > kLargestScreen) {
        err = "expected resize W H in pixels, each from 1 to 16384";
      } else {
        c.width = *width;
        c.height = *height;
      }
    } else if (verb == "banner") {
      c.kind = ScriptCommand::Kind::Banner;
      auto text = w.size() == 2 ? DecodeBannerText(w[1]) : std::nullopt;
      // The count is tested first because text is empty both for a wrong count and for a bad
      // escape, and each has its own message.
      if (w.size() != 2)
        err = "expected banner TEXT as one word (%20 for a space)";
      else if (!text)
        err = "a '%' in the banner text must be followed by two hex digits";
      else
        c.text = *text;
    } else if (verb == "quit") {
      c.kind = ScriptCommand::Kind::Quit;
      if (w.size() != 1) err = "quit takes nothing after it";
    } else {
      err = "unknown command '" + verb + "'";
    }
    // The single exit for errors of all branches. Clearing the list keeps a caller from running
    // the first half of a broken script, and raw shows the line as written, comment included.
    if (!err.empty()) {
      result.commands.clear();
      result.error = "line " + std::to_string(lineNo) + ": " + err + ": " + raw;
      return result;
    }
    result.commands.push_back(std::move(c));
  }
  return result;
}
