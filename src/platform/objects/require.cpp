#include "platform/objects/require.h"

#include <cstdio>
#include <cstdlib>

void PreconditionFailed(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: precondition failed: %s\n", file, line, expression);
  std::fflush(stderr);
  std::abort();
}
