#include "player/sleep_button.h"

#include <cmath>
#include <cstdint>

#include "core/controller.h"
#include "core/first_game_hints.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/number_text.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui_text.h"
#include "player/player.h"

namespace {

void Trigger(Player& p, const char* name) {
  if (auto* anim = p.object().GetComponent<Animator>()) anim->SetTrigger(name);
}

}  // namespace

// The night passes behind the sleep cover. The routine runs on the controller, not on the button:
// the button hides as soon as the figure leaves the bed, and a hidden object's routines end, which
// would leave the figure asleep for good. It keeps only weak handles, never the button itself.
// (A member function: clang cannot build a free coroutine under the fuzzing sanitizers.)
Routine SleepButton::WakeUp(Ref<Controller> controller, Ref<Player> sleeper) {
  co_await Wait{2};
  if (Controller* c = controller.get()) {
    GameState& s = c->state();
    if (s.time > 18) {
      // Slept past midnight: the next day (wrapping as the clock's own day change does).
      s.dayCount = s.dayCount == INT32_MAX ? INT32_MIN : s.dayCount + 1;
      if (UiText* t = c->dayCountText.get(); REQUIRE(t)) t->text = "DAY " + FormatInt(s.dayCount);
    }
    s.time = 7;
    c->RefreshTime();
  }
  co_await Wait{1};
  if (Controller* c = controller.get()) {
    if (Object* cover = c->sleepUI.get(); REQUIRE(cover)) cover->SetActive(false);
  }
  co_await Wait{0.5};
  if (Player* p = sleeper.get()) {
    p->sleep = false;
    Trigger(*p, "stay");
    if (auto* body = p->object().GetComponent<Rigidbody>()) body->SetBodyType(BodyType::Dynamic);
  }
}

void SleepButton::ButtonSleep() {
  Controller* c = Controller::Of(engine());
  if (!REQUIRE(c)) return;
  Object* figure = c->player.get();
  Player* p = figure ? figure->GetComponent<Player>() : nullptr;
  Object* bed = p ? p->bedCol.get() : nullptr;
  const float time = c->state().time;
  const bool night = time > 18 || time < 5;
  if (!bed || p->sleep || !night) {
    c->PushNotification("YOU CAN'T SLEEP WHEN IT'S DAYTIME", 28);
    return;
  }
  Trigger(*p, "sleep");
  p->sleep = true;
  // Onto the bed, turned away from the way the bed faces and shifted 0.4 towards that side.
  const float facing = bed->localScale().x;
  const Vec3 scale = figure->localScale();
  figure->SetLocalScale({facing > 0 ? -std::fabs(scale.x) : std::fabs(scale.x), scale.y, scale.z});
  p->CalculateHealth();  // the bar turns with the figure, so it still reads left to right
  const Vec3 at = bed->position();
  figure->SetPosition({facing > 0 ? at.x + 0.4f : at.x - 0.4f, at.y + 0.8f, 0});
  // The figure lies across the bed: held still there, not shoved off by the bed it overlaps.
  if (auto* body = figure->GetComponent<Rigidbody>()) {
    body->SetVelocity({0, 0});
    body->SetBodyType(BodyType::Kinematic);
  }
  if (Object* cover = c->sleepUI.get(); REQUIRE(cover)) cover->SetActive(true);
  engine().StartRoutine(*c, WakeUp(c, p));
  FirstGameHints::Done(engine(), HintStep::Sleep);
}
