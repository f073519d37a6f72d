// The first window, on SDL's dummy video driver (a 1024 x 768 display): the recording's first
// resize is the size the window took, which the engine follows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/headless_run.h"

namespace {

class WindowRun : public HeadlessRun {
 protected:
  // The size of the first window the options give, "" when the screen kept its starting size.
  std::string FirstResize(const std::string& options) {
    const std::string record = Path("r.txt");
    const RunResult r = RunShell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy {game} " + options +
                                 " --store " + Path("s.db") + " --seconds 0.2 --record " + record);
    if (r.status != 0 && r.output.find("window") != std::string::npos) {
      skipped_ = r.output;
      return {};
    }
    EXPECT_EQ(r.status, 0) << options << ": " << r.output;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("resize ", 0) == 0) return line.substr(7);
    }
    return {};
  }
  std::string skipped_;
};

TEST_F(WindowRun, FirstWindowTakesAShareOfTheDisplayOrAllOfIt) {
  struct Case {
    const char* options;
    std::string size;
  };
  const Case cases[] = {
      {"", "819 460"},          // 80 % of 1024 x 768, 16:9
      {"--window", "819 460"},  // the same
      {"--fullscreen", "1024 768"},
      {"--size 800x600", ""},  // the engine starts at the given size: nothing to follow
  };
  for (const Case& c : cases) {
    const std::string size = FirstResize(c.options);
    if (!skipped_.empty()) GTEST_SKIP() << "no window on this machine: " << skipped_;
    EXPECT_EQ(size, c.size) << c.options;
  }
}

}  // namespace
