/*
 * Steps the controller's skin colour through 0 to 3 in a ring. Both arrows change the live value
 * through a reference, then share Apply, which reads it back.
 */
#include "frontend/skin_arrow.h"

#include "core/controller.h"
#include "core/layout.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_image.h"

void SkinArrow::LeftArrowButton() {
  Controller* c = Controller::Of(engine());
  if (!REQUIRE(c)) return;
  int32_t& color = c->state().globalColor;
  // From 2 this gives 1, from 0 it wraps to 3. A negative value also becomes 3.
  color = color <= 0 ? 3 : color - 1;
  Apply(*c);
}

void SkinArrow::RightArrowButton() {
  Controller* c = Controller::Of(engine());
  if (!REQUIRE(c)) return;
  int32_t& color = c->state().globalColor;
  color = color >= 3 ? 0 : color + 1;
  Apply(*c);
}

void SkinArrow::Apply(const Controller& c) {
  const int32_t color = c.state().globalColor;
  // Stored before the preview is looked up, so the choice is kept even without one.
  if (SettingsStore* store = engine().store()) store->SetInt("globalColor", color);
  Object* panel = object().parent();
  Object* preview = panel ? panel->child(layout::skin_panel::kPreview) : nullptr;
  if (!REQUIRE(preview)) return;
  c.ColorizePreview(*preview);
}
