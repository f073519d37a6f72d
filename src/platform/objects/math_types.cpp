/*
 * Converts colours between RGB and HSV, with hue as a fraction of the full circle split into six
 * sectors.
 */
#include "platform/objects/math_types.h"

#include <algorithm>

Hsv RGBToHSV(Color c) {
  const float maxc = std::max({c.r, c.g, c.b});
  const float minc = std::min({c.r, c.g, c.b});
  const float delta = maxc - minc;
  Hsv out;
  out.v = maxc;
  out.s = maxc > 0 ? delta / maxc : 0;
  // A grey has no hue; it stays 0, and the divisions by delta below are avoided.
  if (delta <= 0) return out;
  float h;
  if (maxc == c.r) {
    h = (c.g - c.b) / delta;
  } else if (maxc == c.g) {
    h = 2 + (c.b - c.r) / delta;
  } else {
    h = 4 + (c.r - c.g) / delta;
  }
  h /= 6;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, stored as 0.917.
  if (h < 0) h += 1;
  out.h = h;
  return out;
}

Color HSVToRGB(float h, float s, float v, float alpha) {
  h = h - std::floor(h);  // hue is cyclic
  s = std::clamp(s, 0.0f, 1.0f);
  if (s <= 0) return {v, v, v, alpha};
  const float scaled = h * 6;
  // A tiny negative hue can round up to exactly 1 above, making scaled 6; the remainder brings it
  // back to sector 0.
  const int sector = static_cast<int>(scaled) % 6;
  const float f = scaled - std::floor(scaled);
  const float p = v * (1 - s);
  const float q = v * (1 - s * f);
  const float t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0:
      return {v, t, p, alpha};
    case 1:
      return {q, v, p, alpha};
    case 2:
      return {p, v, t, alpha};
    case 3:
      return {p, q, v, alpha};
    case 4:
      return {t, p, v, alpha};
    default:
      return {v, p, q, alpha};
  }
}
