// libFuzzer target: the script parser. For any text it either refuses with one message naming a
// line of the text, or gives commands whose numbers are finite and within their ranges, each
// naming the line it came from, in order.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/script.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "parse_script_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ScriptParseResult r = ParseScript(text);
  size_t lines = 1;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  if (!r.error.empty()) {
    Check(r.commands.empty(), "a refused script keeps commands");
    Check(r.error.rfind("line ", 0) == 0, "the message names no line");
    const long line = std::strtol(r.error.c_str() + 5, nullptr, 10);
    Check(line >= 1 && static_cast<size_t>(line) <= lines, "the message names a line not there");
    return 0;
  }
  int last = 0;
  for (const ScriptCommand& c : r.commands) {
    Check(c.line > last && static_cast<size_t>(c.line) <= lines, "commands out of line order");
    last = c.line;
    Check(std::isfinite(c.seconds) && c.seconds >= 0 && c.seconds <= 1e6, "a wait out of range");
    Check(std::isfinite(c.point.x) && std::isfinite(c.point.y), "a point that is not finite");
    if (c.kind == ScriptCommand::Kind::Joystick || c.kind == ScriptCommand::Kind::Gamepad) {
      Check(std::fabs(c.point.x) <= 1 && std::fabs(c.point.y) <= 1, "a stick past its range");
    }
    Check(c.fingerId >= 0, "a negative finger");
    if (c.kind == ScriptCommand::Kind::Frame) {
      Check(c.seconds >= 0 && c.seconds <= 1, "a frame's step out of range");
    }
    if (c.kind == ScriptCommand::Kind::Resize) {
      Check(c.width >= 1 && c.width <= 16384 && c.height >= 1 && c.height <= 16384,
            "a screen size out of range");
    }
  }
  return 0;
}
