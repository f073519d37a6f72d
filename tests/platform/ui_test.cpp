// The UI layer's pointer dispatch: press, release, click, enter and leave, mouse and touch.
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

// Logs the pointer events it gets as "name:event:pointer".
class PointerLog : public Component {
 public:
  COMPONENT_CLONE(PointerLog)
  explicit PointerLog(std::vector<std::string>* log = nullptr, bool press = true)
      : log_(log), press_(press) {}
  bool HandlesPointer() const override { return press_; }
  bool HandlesHover() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override { Log("down", e); }
  void OnPointerUp(const PointerEvent& e) override { Log("up", e); }
  void OnPointerEnter(const PointerEvent& e) override { Log("enter", e); }
  void OnPointerExit(const PointerEvent& e) override { Log("exit", e); }

 private:
  void Log(const char* what, const PointerEvent& e) {
    if (log_) log_->push_back(object().name + ":" + what + ":" + std::to_string(e.pointerId));
  }
  std::vector<std::string>* log_;
  bool press_;
};

// The screen is 1280x720, so reference pixels are screen pixels.
class UiDispatch : public testing::Test {
 protected:
  explicit UiDispatch(PlatformKind platform = PlatformKind::Desktop)
      : engine_({.platform = platform}) {
    root_ = engine_.CreateObject("Canvas");
    Stretch(*root_->AddComponent<RectTransform>());
  }

  // A button whose rectangle has its top-left corner at (x, y) on screen.
  Object* Button(const std::string& name, float x, float y, float w, float h,
                 Object* parent = nullptr) {
    Object* o = engine_.CreateObject(name, parent ? parent : root_);
    Anchor(*o->AddComponent<RectTransform>(), {0, 0}, {x, y}, {w, h}, {0, 0});
    o->AddComponent<UiImage>();
    UiButton* b = o->AddComponent<UiButton>();
    b->onClick.push_back([this, name] { clicks_.push_back(name); });
    o->AddComponent<PointerLog>(&log_);
    return o;
  }

  void Mouse(Vec2 p, bool down, bool up) {
    Input& in = engine_.input();
    in.SetMousePosition(p);
    if (down) in.SetMouseButton(true);
    if (up) in.SetMouseButton(false);
    engine_.Frame(1.0 / 60);
  }
  void Touch(int finger, TouchPhase phase, Vec2 p) { engine_.input().SetTouch({finger, phase, p}); }

  Engine engine_;
  Object* root_;
  std::vector<std::string> log_;
  std::vector<std::string> clicks_;
};

TEST_F(UiDispatch, ClickNeedsPressAndReleaseOverTheSameButton) {
  Button("A", 100, 100, 100, 50);
  Button("B", 300, 100, 100, 50);

  Mouse({150, 120}, true, false);  // press on A
  EXPECT_EQ(log_, (std::vector<std::string>{"A:enter:-1", "A:down:-1"}));
  EXPECT_EQ(engine_.ui().pressTarget(-1)->name, "A");
  Mouse({150, 125}, false, true);  // release on A
  EXPECT_EQ(clicks_, (std::vector<std::string>{"A"}));
  EXPECT_EQ(log_.back(), "A:up:-1");

  // Pressed on A, released on B: A gets its release, nobody is clicked.
  log_.clear();
  Mouse({150, 120}, true, false);
  Mouse({350, 120}, false, true);
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down:-1", "A:exit:-1", "B:enter:-1", "A:up:-1"}));
  EXPECT_EQ(clicks_.size(), 1u);
  EXPECT_EQ(engine_.ui().pressTarget(-1), nullptr);

  // Dragged off and back onto A before the release still clicks A; a click within one frame too.
  Mouse({150, 120}, true, false);
  Mouse({600, 600}, false, false);
  Mouse({150, 120}, false, true);
  Mouse({350, 120}, true, true);
  EXPECT_EQ(clicks_, (std::vector<std::string>{"A", "A", "B"}));

  // A press on nothing reaches nobody.
  log_.clear();
  Mouse({900, 600}, true, true);
  EXPECT_EQ(log_, (std::vector<std::string>{"B:exit:-1"}));
}

TEST_F(UiDispatch, TopmostShownTargetWinsAndRaycastTargetsBlock) {
  Object* low = Button("Low", 100, 100, 200, 200);
  Object* high = Button("High", 150, 150, 200, 200);  // later sibling: drawn over Low
  // Low's child at (100, 250)-(160, 290), drawn after Low and before High.
  Object* child = Button("Child", 0, 150, 60, 40, low);

  struct Case {
    const char* what;
    Vec2 at;
    const char* expect;  // nullptr: none
  };
  const auto check = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Object* target = engine_.ui().PointerTargetAt(c.at);
      if (c.expect) {
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->name, c.expect);
      } else {
        EXPECT_EQ(target, nullptr);
      }
    }
  };
  check({{"only low", {120, 120}, "Low"},
         {"overlap", {200, 200}, "High"},
         {"child over its parent", {110, 260}, "Child"},
         {"high over low's child", {155, 280}, "High"},
         {"outside", {50, 50}, nullptr}});

  // Hidden objects and disabled handlers take nothing.
  high->SetActive(false);
  child->GetComponent<UiButton>()->SetEnabled(false);
  child->GetComponent<PointerLog>()->SetEnabled(false);
  check({{"high hidden", {200, 200}, "Low"}, {"child without handlers", {110, 260}, "Low"}});

  // A plain image without handlers: a child icon passes the press to its button; an image laid
  // over the button (a panel) stops it, unless it is not a raycast target.
  high->SetActive(true);
  Object* icon = engine_.CreateObject("Icon", high);
  Stretch(*icon->AddComponent<RectTransform>());
  icon->AddComponent<UiImage>();
  Object* panel = engine_.CreateObject("Panel", root_);
  Anchor(*panel->AddComponent<RectTransform>(), {0, 0}, {0, 0}, {250, 720}, {0, 0});
  UiImage* cover = panel->AddComponent<UiImage>();
  check(
      {{"icon bubbles to its button", {320, 320}, "High"}, {"panel blocks", {200, 200}, nullptr}});
  EXPECT_EQ(engine_.ui().ObjectAt({200, 200}), panel);
  cover->raycastTarget = false;
  check({{"panel lets through", {200, 200}, "High"}});

  Mouse({200, 200}, true, true);
  EXPECT_EQ(clicks_, (std::vector<std::string>{"High"}));
}

TEST_F(UiDispatch, HoverOnlyComponentsGetEnterAndLeave) {
  Object* icon = engine_.CreateObject("Recipe", root_);
  Anchor(*icon->AddComponent<RectTransform>(), {0, 0}, {500, 500}, {50, 50}, {0, 0});
  icon->AddComponent<PointerLog>(&log_, false);  // enter/leave only

  Mouse({10, 10}, false, false);
  Mouse({520, 520}, false, false);
  Mouse({530, 530}, false, false);  // still inside: nothing new
  EXPECT_EQ(log_, (std::vector<std::string>{"Recipe:enter:-1"}));
  EXPECT_EQ(engine_.ui().hoverTarget(-1), icon);
  // A press on it finds no press target: no down event.
  Mouse({530, 530}, true, true);
  EXPECT_EQ(log_.size(), 1u);
  Mouse({10, 10}, false, false);
  EXPECT_EQ(log_, (std::vector<std::string>{"Recipe:enter:-1", "Recipe:exit:-1"}));

  // Hiding the hovered object makes the pointer leave it at the next frame.
  Mouse({520, 520}, false, false);
  icon->SetActive(false);
  Mouse({520, 520}, false, false);
  EXPECT_EQ(log_.back(), "Recipe:exit:-1");
  EXPECT_EQ(engine_.ui().hoverTarget(-1), nullptr);
}

TEST_F(UiDispatch, ButtonCallbacksAndInteractable) {
  Object* o = Button("Jump", 0, 0, 100, 100);
  UiButton* b = o->GetComponent<UiButton>();
  std::vector<std::string> calls;
  b->onDown.push_back([&] { calls.push_back("down"); });
  b->onUp.push_back([&] { calls.push_back("up"); });

  Mouse({50, 50}, true, false);
  EXPECT_TRUE(b->pressed());
  EXPECT_EQ(b->CurrentTint(), b->pressedTint);
  Mouse({50, 50}, false, true);
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(b->CurrentTint(), b->hoverTint);
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(clicks_.size(), 1u);

  // Not interactable: still takes the press (nothing below gets it) but fires nothing.
  b->interactable = false;
  Mouse({50, 50}, true, true);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(clicks_.size(), 1u);
  EXPECT_EQ(b->CurrentTint(), b->disabledTint);

  // A click handler that destroys its own button is safe.
  b->interactable = true;
  b->onClick.push_back([this, o] { engine_.Destroy(o); });
  Mouse({50, 50}, true, true);
  EXPECT_EQ(clicks_.size(), 2u);
  EXPECT_EQ(engine_.ui().FindByName("Jump"), nullptr);
  Mouse({50, 50}, true, true);
  EXPECT_EQ(clicks_.size(), 2u);
}

TEST_F(UiDispatch, FindsObjectsByNameAndTheirScreenCentres) {
  Object* ok = Button("OkButton", 100, 200, 80, 40);
  EXPECT_EQ(engine_.ui().FindByName("OkButton"), ok);
  const Vec2 c = engine_.ui().ScreenCenterOf(*ok);
  EXPECT_FLOAT_EQ(c.x, 140);
  EXPECT_FLOAT_EQ(c.y, 220);
  EXPECT_EQ(engine_.ui().PointerTargetAt(c), ok);

  // A world object: its position through the main camera.
  Object* camObj = engine_.CreateObject("Cam");
  camObj->tag = "MainCamera";
  camObj->AddComponent<Camera>();
  Object* block = engine_.CreateObject("Block");
  block->SetPosition({1, 2, 0});
  EXPECT_EQ(engine_.ui().FindByName("Block"), block);
  const Vec2 w = engine_.ui().ScreenCenterOf(*block);
  EXPECT_FLOAT_EQ(w.x, 640 + 50);
  EXPECT_FLOAT_EQ(w.y, 360 - 100);
  EXPECT_EQ(engine_.ui().FindByName("Nothing"), nullptr);

  // Texts for the dump: UI texts and world texts apart.
  ok->AddComponent<UiText>("OK");
  block->AddComponent<UiText>("3");
  ASSERT_EQ(engine_.ui().Texts().size(), 2u);
  EXPECT_EQ(engine_.ui().Texts()[0]->text, "OK");
  ASSERT_EQ(engine_.ui().WorldTexts().size(), 1u);
  EXPECT_EQ(engine_.ui().WorldTexts()[0]->text, "3");
}

class PhoneDispatch : public UiDispatch {
 protected:
  PhoneDispatch() : UiDispatch(PlatformKind::Android) {}
};

TEST_F(PhoneDispatch, EachFingerIsItsOwnPointerAndTheMouseIsIgnored) {
  Button("Left", 0, 400, 200, 200);
  Button("Right", 1000, 400, 200, 200);

  // The mouse does nothing on a phone.
  Mouse({100, 500}, true, true);
  EXPECT_TRUE(log_.empty());

  // Two fingers press both buttons in one frame.
  Touch(3, TouchPhase::Began, {100, 500});
  Touch(7, TouchPhase::Began, {1100, 500});
  engine_.Frame(1.0 / 60);
  EXPECT_EQ(log_, (std::vector<std::string>{"Left:enter:3", "Left:down:3", "Right:enter:7",
                                            "Right:down:7"}));
  EXPECT_EQ(engine_.ui().pressTarget(3)->name, "Left");
  EXPECT_EQ(engine_.ui().pressTarget(7)->name, "Right");

  // Finger 7 slides off Right and lifts: Right gets its release, no click; finger 3 stays.
  log_.clear();
  Touch(7, TouchPhase::Moved, {600, 100});
  engine_.Frame(1.0 / 60);
  Touch(7, TouchPhase::Ended, {600, 100});
  engine_.Frame(1.0 / 60);
  EXPECT_EQ(log_, (std::vector<std::string>{"Right:exit:7", "Right:up:7"}));
  EXPECT_TRUE(clicks_.empty());
  EXPECT_EQ(engine_.ui().pressTarget(3)->name, "Left");

  // Finger 3 lifts over Left: released, clicked, and it leaves Left.
  log_.clear();
  Touch(3, TouchPhase::Ended, {120, 520});
  engine_.Frame(1.0 / 60);
  EXPECT_EQ(log_, (std::vector<std::string>{"Left:up:3", "Left:exit:3"}));
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Left"}));
  EXPECT_EQ(engine_.ui().pressTarget(3), nullptr);

  // A cancelled touch releases without a click.
  log_.clear();
  Touch(4, TouchPhase::Began, {100, 500});
  engine_.Frame(1.0 / 60);
  Touch(4, TouchPhase::Canceled, {100, 500});
  engine_.Frame(1.0 / 60);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"Left:enter:4", "Left:down:4", "Left:up:4", "Left:exit:4"}));
  EXPECT_EQ(clicks_.size(), 1u);
}

TEST_F(UiDispatch, TouchesAreIgnoredOnDesktop) {
  Button("A", 0, 0, 200, 200);
  engine_.input().SetMousePosition({900, 700});
  Touch(1, TouchPhase::Began, {100, 100});
  engine_.Frame(1.0 / 60);
  Touch(1, TouchPhase::Ended, {100, 100});
  engine_.Frame(1.0 / 60);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(clicks_.empty());
}

}  // namespace
