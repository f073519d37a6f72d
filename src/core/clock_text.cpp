#include "core/clock_text.h"

#include <cmath>

#include "platform/store/number_text.h"

std::string ClockText(float time) {
  double t = std::isfinite(time) ? std::fmod(static_cast<double>(time), 24.0) : 0.0;
  if (t < 0) t += 24;
  // floor of a value in [0, 24]: always a valid int (24 only from rounding just below it)
  const int hour = static_cast<int>(std::floor(t)) % 24;
  const int shown = hour % 12 == 0 ? 12 : hour % 12;
  std::string text = FormatInt(shown);
  text += hour < 12 ? ":00 AM" : ":00 PM";
  return text;
}
