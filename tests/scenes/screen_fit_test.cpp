// The UI on every screen shape: the reference canvas is scaled to fit, so at 16:9, a 20:9 phone,
// a 4:3 tablet and a square window every button lies wholly on screen and no two overlap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/more_button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_button.h"
#include "support/real_level_fixture.h"

namespace {

TEST(ScreenFit, TheReferenceCanvasScalesToFitTheShorterWay) {
  const struct {
    float w, h, scale;
  } cases[] = {
      {1280, 720, 1},         {2560, 1440, 2},     {2400, 1080, 1.5f},  // wider: by the height
      {1024, 768, 0.8f},      {720, 720, 0.5625f},                      // narrower: by the width
      {1080, 2400, 0.84375f},                                           // a phone held upright
  };
  for (const auto& k : cases) {
    EXPECT_FLOAT_EQ(RectTransform::ScaleFor({k.w, k.h}), k.scale) << k.w << "x" << k.h;
  }
}

// The buttons shown in play, with the long page open too (its slots and the more button).
std::vector<UiNode> Buttons(Engine& e) {
  std::vector<UiNode> out;
  for (const UiNode& n : e.ui().Nodes())
    if (n.object->GetComponent<UiButton>() || n.object->tag == "invButton") out.push_back(n);
  return out;
}

TEST(ScreenFit, EveryButtonIsOnScreenAndNoTwoOverlapAtEveryShape) {
  const struct { int w, h; } screens[] = {{1280, 720}, {2400, 1080}, {1024, 768}, {720, 720}};
  for (const auto& s : screens) {
    for (const bool page : {false, true}) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + (page ? ", page open" : ""));
      RealLevelFixture f("desktop", s.w, s.h);
      f.LoadEmptyLevel({0, 0});
      if (page) f.engine->FindByName("MoreItemButton")->GetComponent<MoreButton>()->ButtonMore();
      const std::vector<UiNode> buttons = Buttons(*f.engine);
      ASSERT_GT(buttons.size(), page ? 30u : 8u);
      for (size_t i = 0; i < buttons.size(); ++i) {
        const Rect& r = buttons[i].rect;
        const std::string& name = buttons[i].object->name;
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.x + r.w, static_cast<float>(s.w) + 0.01f) << name;
        EXPECT_LE(r.y + r.h, static_cast<float>(s.h) + 0.01f) << name;
        for (size_t j = i + 1; j < buttons.size(); ++j) {
          const Rect& q = buttons[j].rect;
          const bool overlap =
              r.x < q.x + q.w && q.x < r.x + r.w && r.y < q.y + q.h && q.y < r.y + r.h;
          EXPECT_FALSE(overlap) << name << " overlaps " << buttons[j].object->name;
        }
      }
    }
  }
}

}  // namespace
