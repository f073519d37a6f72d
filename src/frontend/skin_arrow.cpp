#include "frontend/skin_arrow.h"

#include "core/controller.h"
#include "core/layout.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_image.h"

void SkinArrow::LeftArrowButton() {
  Controller::globalColor = Controller::globalColor <= 0 ? 3 : Controller::globalColor - 1;
  Apply();
}

void SkinArrow::RightArrowButton() {
  Controller::globalColor = Controller::globalColor >= 3 ? 0 : Controller::globalColor + 1;
  Apply();
}

void SkinArrow::Apply() {
  if (SettingsStore* store = engine().store())
    store->SetInt("globalColor", Controller::globalColor);
  Controller* c = Controller::Of(engine());
  Object* panel = object().parent();
  Object* preview = panel ? panel->child(layout::skin_panel::kPreview) : nullptr;
  if (!REQUIRE(c && preview)) return;
  if (static_cast<size_t>(Controller::globalColor) >= c->stickColors.size()) return;
  for (size_t i = layout::skin_panel::kFirstTintedPart; i < preview->childCount(); ++i) {
    if (auto* img = preview->child(i)->GetComponent<UiImage>())
      img->color = c->stickColors[static_cast<size_t>(Controller::globalColor)];
  }
}
