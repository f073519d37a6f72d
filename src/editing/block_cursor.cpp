/*
 * Snaps the cursor to grid cells and tints it red for a refusal, whose delayed hide is cancelled
 * by any later Show or refusal.
 */
#include "editing/block_cursor.h"

#include "editing/touch_control.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/sprite_renderer.h"

void BlockCursor::SetPosition(Vec2 pos) {
  const Vec2 w = engine().ScreenToWorld(pos);
  object().SetPosition({TouchControl::Snap(w.x), TouchControl::Snap(w.y), 0});
}

namespace {
constexpr Color kNormalLook{1, 1, 1, 1};
constexpr Color kNoLook{1, 0.25f, 0.2f, 0.95f};
}  // namespace

void BlockCursor::Show(bool shown) {
  refusing_ = false;
  if (auto* art = object().GetComponent<SpriteRenderer>()) {
    art->SetEnabled(shown);
    art->color = kNormalLook;
  }
}

void BlockCursor::Refuse(Vec2 screen) {
  if (follow) return;
  SetPosition(screen);
  // Show resets the colour and refusing_, so both must be set after it.
  Show(true);
  if (auto* art = object().GetComponent<SpriteRenderer>()) art->color = kNoLook;
  refusing_ = true;
  // With first refusals at 0 s and 0.2 s, the routine waking at about 0.35 s holds 1 against 2 and
  // leaves the hiding to the second.
  StartRoutine(EndRefusal(++refusals_));
}

Routine BlockCursor::EndRefusal(uint64_t refusal) {
  co_await Wait{kRefusalSeconds};
  // A later refusal keeps the look for its own time; an armed cursor is no longer refusing.
  if (refusal == refusals_ && refusing_ && !follow) Show(false);
}
