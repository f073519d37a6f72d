#include "editing/block_cursor.h"

#include "editing/touch_control.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/sprite_renderer.h"

void BlockCursor::SetPosition(Vec2 pos) {
  const Vec2 w = engine().ScreenToWorld(pos);
  object().SetPosition({TouchControl::Snap(w.x), TouchControl::Snap(w.y), 0});
}

void BlockCursor::Show(bool shown) {
  if (auto* art = object().GetComponent<SpriteRenderer>()) art->SetEnabled(shown);
}
