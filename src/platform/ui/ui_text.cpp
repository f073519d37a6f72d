/*
 * Keeps the text registered with the UI layer while enabled, and turns its reference font size
 * into whole screen pixels.
 */
#include "platform/ui/ui_text.h"

#include <cmath>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"

int UiText::PixelSize() const {
  const float scale = RectTransform::Scale(engine());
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
