/*
 * Works out a text's size in screen pixels and keeps it registered with the engine's Ui while
 * enabled.
 */
#include "platform/ui_text.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/rect_transform.h"
#include "platform/ui.h"

int UiText::PixelSize() const {
  const float scale = RectTransform::ScaleFor(engine().screenSize());
  const float px = std::round(float(fontSize) * scale);
  // Written as a negated test so that NaN also gives 1.
  if (!(px >= 1)) return 1;
  return px > 4096 ? 4096 : static_cast<int>(px);
}

void UiText::OnEnable() {
  engine().ui().AddText(*this);
}

void UiText::OnDisable() {
  engine().ui().RemoveText(*this);
}
