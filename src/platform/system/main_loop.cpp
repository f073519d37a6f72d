#include "platform/system/main_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <chrono>
#include <thread>
#endif

#ifdef __EMSCRIPTEN__

namespace {

struct Loop {
  std::function<bool()> frame;
  std::function<void()> end;
};

void BrowserFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  loop->end();
}

}  // namespace

void RunMainLoop(const std::function<bool()>& frame, const std::function<int()>& /*fps*/,
                 const std::function<void()>& end) {
  // Lives as long as the page: the browser calls it until the loop is cancelled.
  static Loop loop;
  loop = {frame, end};
  // 0: at the page's animation frames; true: this call does not return (the stack is kept).
  emscripten_set_main_loop_arg(BrowserFrame, &loop, 0, true);
}

#else

void RunMainLoop(const std::function<bool()>& frame, const std::function<int()>& fps,
                 const std::function<void()>& end) {
  using Clock = std::chrono::steady_clock;
  while (true) {
    const auto start = Clock::now();
    if (!frame()) break;
    // Hold the frame rate the game asked for; vsync may already do so.
    const int rate = fps();
    if (rate > 0) {
      const auto frameEnd = start + std::chrono::duration<double>(1.0 / rate);
      if (Clock::now() < frameEnd) std::this_thread::sleep_until(frameEnd);
    }
  }
  end();
}

#endif
