#pragma once
// Preconditions of the content and the wiring: a template that must exist, a panel child the scene
// builder creates, a reference the scene sets up. Written as
//
//   if (!REQUIRE(templates)) return;
//
// A Debug or sanitizer build stops at the faulty line with a message, so a test that breaks the
// wiring fails where it happens; a release build takes the fail-safe path after the check, and
// counts the miss by file and line (the state dump lists them), so a fault that a player's game
// survived still shows.
// Not for outside input (a damaged save, a bad script): those are handled, not required.
#include <cstdint>
#include <string>
#include <vector>

// Prints "file:line: precondition failed: expression" and aborts.
[[noreturn]] void PreconditionFailed(const char* expression, const char* file, int line);
// Counts a failed precondition at file:line (a release build); returns false. Safe on any thread.
bool PreconditionMissed(const char* file, int line);

struct PreconditionMiss {
  std::string place;  // "src/…/file.cpp:line", from the source folder on
  uint64_t count = 0;
};
// The preconditions that failed in this process so far, by place.
std::vector<PreconditionMiss> PreconditionMisses();

#ifdef NDEBUG
#define REQUIRE(condition) (static_cast<bool>(condition) || PreconditionMissed(__FILE__, __LINE__))
#else
#define REQUIRE(condition) \
  (static_cast<bool>(condition) || (PreconditionFailed(#condition, __FILE__, __LINE__), false))
#endif
