#pragma once
// Preconditions of the content and the wiring: a template that must exist, a panel child the scene
// builder creates, a reference the scene sets up. Written as
//
//   if (!REQUIRE(templates)) return;
//
// A Debug or sanitizer build stops at the faulty line with a message, so a test that breaks the
// wiring fails where it happens; a release build takes the fail-safe path after the check.
// Not for outside input (a damaged save, a bad script): those are handled, not required.

// Prints "file:line: precondition failed: expression" and aborts.
[[noreturn]] void PreconditionFailed(const char* expression, const char* file, int line);

#ifdef NDEBUG
#define REQUIRE(condition) static_cast<bool>(condition)
#else
#define REQUIRE(condition) \
  (static_cast<bool>(condition) || (PreconditionFailed(#condition, __FILE__, __LINE__), false))
#endif
