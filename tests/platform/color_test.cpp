// RGB and HSV conversions, which the sky colour relies on.
#include <gtest/gtest.h>

#include "platform/objects/math_types.h"

namespace {

TEST(Color, KnownHsvValues) {
  struct Case {
    Color rgb;
    Hsv hsv;
  };
  // Hue is a fraction of a turn, so yellow is 1/6. Greys and black have no hue and give 0. For the
  // last colour the spread is 0.6: saturation 0.6 / 0.8 = 0.75, hue (4 - 0.2 / 0.6) / 6 = 0.611.
  const Case cases[] = {
      {{1, 0, 0, 1}, {0, 1, 1}},        {{0, 1, 0, 1}, {1.0f / 3, 1, 1}},
      {{0, 0, 1, 1}, {2.0f / 3, 1, 1}}, {{1, 1, 0, 1}, {1.0f / 6, 1, 1}},
      {{1, 0, 1, 1}, {5.0f / 6, 1, 1}}, {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f}},
      {{0, 0, 0, 1}, {0, 0, 0}},        {{0.2f, 0.4f, 0.8f, 1}, {0.6111111f, 0.75f, 0.8f}},
  };
  for (const Case& c : cases) {
    const Hsv h = RGBToHSV(c.rgb);
    EXPECT_NEAR(h.h, c.hsv.h, 1e-5) << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b;
    EXPECT_NEAR(h.s, c.hsv.s, 1e-5);
    EXPECT_NEAR(h.v, c.hsv.v, 1e-5);
    // Converts back from the expected values, not from h, so errors in the two directions cannot
    // cancel out.
    const Color back = HSVToRGB(c.hsv.h, c.hsv.s, c.hsv.v, 0.25f);
    EXPECT_NEAR(back.r, c.rgb.r, 1e-5);
    EXPECT_NEAR(back.g, c.rgb.g, 1e-5);
    EXPECT_NEAR(back.b, c.rgb.b, 1e-5);
    EXPECT_FLOAT_EQ(back.a, 0.25f);
  }
}

TEST(Color, HueWrapsAndSaturationIsClamped) {
  const Color a = HSVToRGB(1.25f, 1, 1);  // a quarter turn past red
  const Color b = HSVToRGB(0.25f, 1, 1);
  EXPECT_NEAR(a.r, b.r, 1e-5);
  EXPECT_NEAR(a.g, b.g, 1e-5);
  // A saturation of -1 counts as 0, which leaves the value 0.4 in the channels.
  const Color grey = HSVToRGB(0.5f, -1, 0.4f);
  EXPECT_FLOAT_EQ(grey.r, 0.4f);
  EXPECT_FLOAT_EQ(grey.b, 0.4f);
}

}  // namespace
