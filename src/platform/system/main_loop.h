#pragma once
// Who drives the frames of a windowed run: natively a loop on this thread; in the browser the
// browser itself, which asks for one frame at each animation frame of the page.
#include <functional>

// Calls `frame` until it returns false, then `end` once.
// Natively: a loop that holds `fps()` frames a second (0 or less: as fast as the display allows),
// and the function returns after `end`. In the browser the page's animation frames set the rate,
// and the function does not return: the caller's stack stays as it is (its objects live on) while
// the browser runs the frames.
void RunMainLoop(const std::function<bool()>& frame, const std::function<int()>& fps,
                 const std::function<void()>& end);
