#pragma once
// Timed routines: C++20 coroutines owned by a component that wait in game time.
//
//   Routine Blink() { co_await Wait{0.5}; Hide(); }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait. It resumes in the first frame whose game time has
// reached the end of the wait, after every Update, at most once a frame. A wait counts from the
// moment the previous one was due, so `while (true) { co_await Wait{0.25}; ... }` ticks four times
// a second of game time at any frame rate. It ends for good when its object is destroyed or
// hidden. Awaiters here are trivially destructible with constructors (g++ 12 coroutine bugs).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

class Routine {
 public:
  struct promise_type {
    double waitSeconds = 0;  // set by the awaiter just before the routine suspends
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// co_await Wait{seconds}: suspends for that many seconds of game time (0 waits for the next frame).
struct Wait {
  double seconds;
  explicit Wait(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
  void await_resume() const noexcept {}
};
