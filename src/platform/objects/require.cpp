/*
 * Backs the REQUIRE macro: one path prints the failure and aborts, the other counts it in a
 * process-wide map keyed by file and line, which PreconditionMisses copies out as a list. Both the
 * counting and the copying hold the same mutex.
 */
#include "platform/objects/require.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

std::mutex& MissesLock() {
  static std::mutex m;
  return m;
}
std::map<std::pair<std::string_view, int>, uint64_t>& Misses() {
  // The keys are views, not copies, so the file text must outlive the map; __FILE__ literals do.
  static std::map<std::pair<std::string_view, int>, uint64_t> misses;
  return misses;
}

// The path from the last "src/" on (a build names its files by their absolute paths).
std::string_view FromSourceFolder(std::string_view file) {
  // Searching from the end turns "/src/game/src/a.cpp" into "src/a.cpp".
  const size_t at = file.rfind("src/");
  return at == std::string_view::npos ? file : file.substr(at);
}

}  // namespace

void PreconditionFailed(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: precondition failed: %s\n", file, line, expression);
  std::fflush(stderr);
  std::abort();
}

bool PreconditionMissed(const char* file, int line) {
  const std::lock_guard lock(MissesLock());
  ++Misses()[{FromSourceFolder(file), line}];
  return false;
}

std::vector<PreconditionMiss> PreconditionMisses() {
  const std::lock_guard lock(MissesLock());
  std::vector<PreconditionMiss> out;
  for (const auto& [at, count] : Misses())
    out.push_back({std::string(at.first) + ":" + std::to_string(at.second), count});
  return out;
}
