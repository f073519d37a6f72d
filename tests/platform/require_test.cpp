// A failed precondition: a Debug build stops at the line; a release build fails safe, counts the
// miss by place and shows it in the state dump.
#include "platform/objects/require.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/state_dump.h"
#include "platform/objects/engine.h"

namespace {

bool Check(bool ok) {
  return REQUIRE(ok);
}
const int kCheckLine = __LINE__ - 2;

}  // namespace

#ifdef NDEBUG
TEST(Require, AReleaseBuildFailsSafeAndCountsEachMissByPlace) {
  const std::string at =
      std::string("tests/platform/require_test.cpp:") + std::to_string(kCheckLine);
  auto misses = [&] {
    uint64_t n = 0;
    for (const PreconditionMiss& m : PreconditionMisses())
      if (m.place.ends_with(at)) n += m.count;
    return n;
  };
  const uint64_t before = misses();
  EXPECT_TRUE(Check(true));
  EXPECT_EQ(misses(), before);
  EXPECT_FALSE(Check(false));
  EXPECT_FALSE(Check(false));
  EXPECT_EQ(misses(), before + 2);

  Engine engine;
  const auto dump = nlohmann::json::parse(DumpState(engine));
  ASSERT_TRUE(dump.contains("preconditionsFailed"));
  uint64_t shown = 0;
  for (const auto& [where, count] : dump["preconditionsFailed"].items())
    if (where.ends_with(at)) shown += count.get<uint64_t>();
  EXPECT_EQ(shown, before + 2);
}
#else
TEST(RequireDeathTest, ADebugBuildStopsAtTheLineWithTheCondition) {
  EXPECT_DEATH(Check(false),
               "require_test.cpp:" + std::to_string(kCheckLine) + ": precondition failed: ok");
}
#endif
