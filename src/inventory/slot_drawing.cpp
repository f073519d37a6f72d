/*
 * Draws one slot's picture and count onto its button. The count comes from the slot arrays, while
 * the picture comes from the item template of the index the caller passes.
 */
#include "inventory/slot_drawing.h"

#include "core/controller.h"
#include "core/layout.h"
#include "platform/objects/object.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/number_text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

Object* ItemTemplate(const Controller& c, int32_t index) {
  Object* items = c.itemsOri.get();
  // The sign is tested before the cast, since -1 would turn into a huge child number.
  return items && index >= 0 ? items->child(static_cast<size_t>(index)) : nullptr;
}

void DrawSlotOnButton(const Controller& c, const SlotArrays& slots, int32_t slot, int32_t index,
                      Object* button) {
  if (!button || slot < 0 || static_cast<size_t>(slot) >= slots.size()) return;
  Object* iconObj = button->child(layout::slot_button::kIcon);
  Object* countObj = button->child(layout::slot_button::kCount);
  auto* icon = iconObj ? iconObj->GetComponent<UiImage>() : nullptr;
  auto* count = countObj ? countObj->GetComponent<UiText>() : nullptr;
  const int32_t size = slots.invSize[static_cast<size_t>(slot)];
  // Old contents must be wiped, as the button keeps its last picture and text.
  if (size <= 0) {
    if (icon) icon->sprite = c.transparentSprite;
    if (count) count->text.clear();
    return;
  }
  Object* templ = ItemTemplate(c, index);
  auto* art = templ ? templ->GetComponent<SpriteRenderer>() : nullptr;
  // A stack whose index has no template still shows its count, under a transparent icon.
  if (icon) icon->sprite = art ? art->sprite() : c.transparentSprite;
  if (count) count->text = FormatInt(size);
}
