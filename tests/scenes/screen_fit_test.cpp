// The UI on every screen shape: wide screens take the 1280x720 canvas scaled to fit; square, 4:3
// and upright ones a narrow canvas whose objects rearrange instead of shrinking. On each shape,
// with and without a notch's insets, every button a player can reach lies wholly inside the safe
// area, is at least as large as on a 1280x720 screen, and no two overlap.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frontend/more_button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_button.h"
#include "support/real_level_fixture.h"

namespace {

TEST(ScreenFit, WideScreensFitTheReferenceCanvasNarrowOnesKeepItsHeight) {
  const struct {
    float w, h, scale;
    bool narrow;
  } cases[] = {
      {1280, 720, 1, false},
      {2560, 1440, 2, false},
      {2400, 1080, 1.5f, false},
      {1280, 800, 1, false},  // 16:10: by the width, as wide as a canvas gets
      {1024, 768, 768.0f / 720, true},
      {720, 720, 1, true},
      {360, 720, 1, true},
      {768, 1024, 1024.0f / 720, true},
      {1080, 2400, 3, true},           // a tall phone: by its width, 360 reference pixels across
      {300, 720, 300.0f / 360, true},  // narrower still: by the width
  };
  for (const auto& k : cases) {
    EXPECT_FLOAT_EQ(RectTransform::ScaleFor({k.w, k.h}), k.scale) << k.w << "x" << k.h;
    EXPECT_EQ(RectTransform::NarrowFor({k.w, k.h}), k.narrow) << k.w << "x" << k.h;
  }
}

TEST(ScreenFit, TheSafeAreaIsTheScreenLessItsInsetsOrTheWholeScreenWhenNothingIsLeft) {
  Engine e({.screenWidth = 2400, .screenHeight = 1080});
  EXPECT_EQ(e.SafeArea(), (Rect{0, 0, 2400, 1080}));
  e.SetSafeInsets({120, 10, 90, 60});
  EXPECT_EQ(e.SafeArea(), (Rect{120, 10, 2190, 1010}));
  e.SetSafeInsets({1300, 0, 1300, 0});
  EXPECT_EQ(e.SafeArea(), (Rect{0, 0, 2400, 1080}));
}

bool Overlap(const Rect& r, const Rect& q) {
  return r.x < q.x + q.w && q.x < r.x + r.w && r.y < q.y + q.h && q.y < r.y + r.h;
}

// The buttons a player can press: shown UI objects with a button, and slots, that are on top at
// their centre (upright, a station panel covers the page's slots beneath it).
std::vector<UiNode> Buttons(Engine& e) {
  std::vector<UiNode> out;
  for (const UiNode& n : e.ui().Nodes()) {
    if (!n.object->GetComponent<UiButton>() && n.object->tag != "invButton" &&
        n.object->tag != "cheButton") {
      continue;
    }
    const Vec2 centre{n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2};
    const Object* top = e.ui().ObjectAt(centre);
    while (top && top != n.object) top = top->parent();
    if (top) out.push_back(n);
  }
  return out;
}

struct Screen {
  int w, h;
  ScreenInsets insets;
};

std::string Describe(const Screen& s) {
  std::string t = std::to_string(s.w) + "x" + std::to_string(s.h);
  if (s.insets != ScreenInsets{}) {
    t += " insets " + std::to_string(s.insets.left) + "," + std::to_string(s.insets.top) + "," +
         std::to_string(s.insets.right) + "," + std::to_string(s.insets.bottom);
  }
  return t;
}

const Screen kScreens[] = {
    {1280, 720, {}},
    {720, 720, {}},
    {360, 720, {}},
    {2400, 1080, {}},
    {768, 1024, {}},
    {1024, 768, {}},
    {2400, 1080, {132, 0, 132, 63}},  // a phone on its side: the notch left, the bar below
    {1080, 2340, {0, 132, 0, 63}},    // the same phone upright
};

// What the screen shows in play: the bare controls, the long page, the page with each station.
enum class View { Play, Page, Chest, Crafting, Furnace };
constexpr View kViews[] = {View::Play, View::Page, View::Chest, View::Crafting, View::Furnace};
const char* Name(View v) {
  switch (v) {
    case View::Play:
      return "play";
    case View::Page:
      return "page";
    case View::Chest:
      return "chest";
    case View::Crafting:
      return "crafting";
    default:
      return "furnace";
  }
}

// Checks the buttons of one view; `reference` holds each button's size at 1280x720 by name, and
// is filled on the first screen.
void CheckButtons(Engine& e, std::map<std::string, Rect>& reference, size_t atLeast) {
  const std::vector<UiNode> buttons = Buttons(e);
  ASSERT_GE(buttons.size(), atLeast);
  const Rect safe = e.SafeArea();
  const bool first = reference.empty();
  for (size_t i = 0; i < buttons.size(); ++i) {
    const Rect& r = buttons[i].rect;
    const std::string& name = buttons[i].object->name;
    EXPECT_GE(r.x, safe.x - 0.01f) << name;
    EXPECT_GE(r.y, safe.y - 0.01f) << name;
    EXPECT_LE(r.x + r.w, safe.x + safe.w + 0.01f) << name;
    EXPECT_LE(r.y + r.h, safe.y + safe.h + 0.01f) << name;
    if (first) {
      reference[name] = r;
    } else if (auto it = reference.find(name); it != reference.end()) {
      EXPECT_GE(r.w, it->second.w - 0.01f) << name << " is smaller than at 1280x720";
      EXPECT_GE(r.h, it->second.h - 0.01f) << name << " is smaller than at 1280x720";
    }
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      EXPECT_FALSE(Overlap(r, buttons[j].rect)) << name << " overlaps " << buttons[j].object->name;
    }
  }
}

TEST(ScreenFit, EveryButtonInPlayIsInsideTheSafeAreaFullSizedAndAlone) {
  std::map<View, std::map<std::string, Rect>> reference;
  for (const Screen& s : kScreens) {
    for (const View view : kViews) {
      SCOPED_TRACE(Describe(s) + ", " + Name(view));
      RealLevelFixture f("android", s.w, s.h);
      f.engine->SetSafeInsets(s.insets);
      f.LoadEmptyLevel({0, 0});
      for (const ObjRef& b : f.c->buttonsUI)  // every context button shows at once
        if (b) b->SetActive(true);
      size_t atLeast = 11;  // stick, jump, ladder, eat, sleep, pause, save, 6 slots, drop, more
      if (view != View::Play) {
        f.engine->FindByName("MoreItemButton")->GetComponent<MoreButton>()->ButtonMore();
        atLeast = 2 + 29;  // drop, more and the slots; upright the page covers the controls
      }
      if (view == View::Chest) f.c->chestInventory->SetActive(true);
      if (view == View::Crafting) f.c->craftingInventory->SetActive(true);
      if (view == View::Furnace) f.c->furnaceInventory->SetActive(true);
      if (view == View::Chest) atLeast = 8 + 21;  // the bar, drop, more and the chest's slots
      if (view == View::Crafting || view == View::Furnace) atLeast = 8;
      CheckButtons(*f.engine, reference[view], atLeast);
    }
  }
}

TEST(ScreenFit, EveryMenuButtonIsInsideTheSafeAreaFullSizedAndAlone) {
  std::map<int, std::map<std::string, Rect>> reference;
  for (const Screen& s : kScreens) {
    for (int panel = 0; panel < 3; ++panel) {
      SCOPED_TRACE(Describe(s) + ", panel " + std::to_string(panel));
      RealLevelFixture f("android", s.w, s.h);
      f.engine->SetSafeInsets(s.insets);
      f.Load("Menu");
      f.Frames(90);  // past the loading cover
      if (panel == 1) f.c->settingsUI->SetActive(true);
      if (panel == 2) f.c->skinUI->SetActive(true);
      CheckButtons(*f.engine, reference[panel], panel == 0 ? 5 : 3);
    }
  }
}

}  // namespace
