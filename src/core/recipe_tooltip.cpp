/*
 * Fills the tooltip's existing child objects with ingredient rows and lays them out beside the
 * pointer. FillRecipeTooltip writes each row's picture, text and colour and switches spare rows
 * off; PlaceRecipeTooltip then measures the rows that are active, so filling has to come first.
 * Size and corner are worked out in screen pixels, with y growing downward, and then turned into
 * world and local units for the objects.
 */
#include "core/recipe_tooltip.h"

#include <algorithm>

#include "core/controller.h"
#include "core/layout.h"
#include "core/text_width.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/number_text.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_text.h"

namespace {

namespace tip = layout::recipe_tooltip;

// Reference pixels (1280 x 720), scaled with the UI.
constexpr float kPad = 8, kRowPitch = 32, kIcon = 26, kIconGap = 8;
constexpr float kLineHeight = 1.165f;  // the font's line height, in ems
constexpr float kPointerGap = 14;      // between the pointer and the tooltip's nearer edge

// The bottom edge (screen y) of the lowest shown panel title over the columns [left, right].
float TitlesBottom(Controller& c, float left, float right) {
  // Stays 0, the top edge of the screen, when no shown title overlaps the columns.
  float bottom = 0;
  auto consider = [&](const ObjRef& panel, size_t titleChild) {
    const Object* p = panel.get();
    const Object* title = p && p->activeInHierarchy() ? p->child(titleChild) : nullptr;
    const auto* rect = title ? title->GetComponent<RectTransform>() : nullptr;
    if (!rect) return;
    const Rect r = rect->ScreenRect();
    if (r.x < right && r.x + r.w > left) bottom = std::max(bottom, r.y + r.h);
  };
  consider(c.longInventory, 0);
  consider(c.craftingInventory, layout::station_panel::kTitle);
  consider(c.furnaceInventory, layout::station_panel::kTitle);
  return bottom;
}

}  // namespace

std::string TooltipRowText(const TooltipRow& row) {
  std::string text = row.name + " " + FormatInt(row.have) + "/" + FormatInt(row.need);
  if (row.have < row.need && !row.whereFound.empty()) text += "\n" + row.whereFound;
  return text;
}

void FillRecipeTooltip(Object& tooltip, const std::vector<TooltipRow>& rows) {
  // The tooltip's own children set the limit: with 5 of them, the background and 4 rows, a fifth
  // ingredient gets no row.
  for (size_t k = 0; k + tip::kFirstRow < tooltip.childCount(); ++k) {
    Object* row = tooltip.child(k + tip::kFirstRow);
    const bool used = k < rows.size();
    row->SetActive(used);
    if (!used) continue;
    if (auto* art = row->GetComponent<SpriteRenderer>()) art->SetSprite(rows[k].picture);
    Object* label = row->child(tip::kRowText);
    if (auto* text = label ? label->GetComponent<UiText>() : nullptr) {
      text->text = TooltipRowText(rows[k]);
      text->color = rows[k].have < rows[k].need ? kTooltipMissing : kTooltipText;
    }
  }
}

void PlaceRecipeTooltip(Controller& c, Vec2 pointer) {
  Object* tooltip = c.tutorialCraft.get();
  Engine& e = c.engine();
  const Camera* cam = e.mainCamera();
  // Both factors are divisors of `unit`: at 100 pixels per unit and a scale of 0.5, one pixel is 1
  // / 50 = 0.02 local units.
  if (!tooltip || !cam || cam->PixelsPerUnit() <= 0 || tooltip->localScale().x <= 0) return;
  const Vec2 screen = e.screenSize();
  const float k = RectTransform::ScaleFor(screen);
  // Local units of the tooltip's children per screen pixel.
  const float unit = 1 / (cam->PixelsPerUnit() * tooltip->localScale().x);

  std::vector<Object*> rows;
  std::vector<float> rowHeights;  // pixels
  float textWidth = 0, rowsHeight = 0;
  const float maxText = screen.x - (2 * kPad + kIcon + kIconGap) * k;
  for (size_t i = tip::kFirstRow; i < tooltip->childCount(); ++i) {
    Object* row = tooltip->child(i);
    if (!row->activeSelf()) continue;
    rows.push_back(row);
    float height = kRowPitch * k;
    const Object* label = row->child(tip::kRowText);
    if (auto* text = label ? label->GetComponent<UiText>() : nullptr) {
      const auto px = static_cast<float>(text->PixelSize());
      // On a narrow screen a long line (where a rare find comes from) breaks to fit.
      if (WidestLinePx(text->text, px) > maxText) text->text = WrapToWidth(text->text, px, maxText);
      textWidth = std::max(textWidth, WidestLinePx(text->text, px));
      // Counted after wrapping, so new breaks add height too: at k = 1 with 20-pixel text, one
      // break makes the row 32 + 1.165 * 20 = 55.3 pixels high.
      const auto breaks =
          static_cast<float>(std::count(text->text.begin(), text->text.end(), '\n'));
      height += breaks * kLineHeight * px;
    }
    rowHeights.push_back(height);
    rowsHeight += height;
  }
  if (rows.empty()) rowsHeight = kRowPitch * k;
  const float w = (2 * kPad + kIcon + kIconGap) * k + textWidth;
  const float h = 2 * kPad * k + rowsHeight;

  // Right of the pointer, else left of it; above it, else below it where a title is in the way.
  const float gap = kPointerGap * k;
  float left = pointer.x + gap;
  // At k = 1, a pointer at x 1200 and a width of 150 would end at 1364 on a 1280 screen, so the
  // tooltip runs from 1036 to 1186 instead.
  if (left + w > screen.x) left = pointer.x - gap - w;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
  // tooltip wider than the screen starts at its left edge.
  left = std::clamp(left, 0.0f, std::max(0.0f, screen.x - w));
  const float titles = TitlesBottom(c, left, left + w);
  float top = pointer.y - gap - h;
  if (top < titles) top = pointer.y + gap;
  // Staying on the screen outranks clearing the titles: with a height of 200 on a 720 screen,
  // titles down to 600 push the top to 520 only. A tooltip taller than the screen starts at 0.
  top = std::max(std::min(top, screen.y - h), std::min(titles, std::max(0.0f, screen.y - h)));

  // The tooltip's origin is its top left corner and world y points up, so its children hang at
  // negative local y.
  const Vec2 corner = e.ScreenToWorld({left, top});
  tooltip->SetPosition({corner.x, corner.y, 0});
  if (Object* back = tooltip->child(tip::kBackground)) {
    const auto* art = back->GetComponent<SpriteRenderer>();
    const Vec2 size = art ? art->sprite().worldSize() : Vec2{};
    back->SetLocalPosition({0, -h * unit, 0});  // the background's pivot is its lower-left corner
    if (size.x > 0 && size.y > 0) back->SetLocalScale({w * unit / size.x, h * unit / size.y, 1});
  }
  float rowTop = kPad * k;
  for (size_t r = 0; r < rows.size(); ++r) {
    Object* row = rows[r];
    const float centreY = rowTop + rowHeights[r] / 2;
    rowTop += rowHeights[r];
    row->SetLocalPosition({(kPad + kIcon / 2) * k * unit, -centreY * unit, 0});
    const auto* art = row->GetComponent<SpriteRenderer>();
    const Vec2 size = art ? art->sprite().worldSize() : Vec2{};
    const float side = std::max(size.x, size.y);
    // Fits the longer side to the icon size and keeps the proportions: with `unit` 0.02 and k = 1,
    // a 1.6 by 0.8 sprite gets 26 * 0.02 / 1.6 = 0.325.
    const float s = side > 0 ? kIcon * k * unit / side : 1;
    row->SetLocalScale({s, s, 1});
    // The label is a child of the row, so it is placed after the row has moved and scaled, which
    // would otherwise carry it along.
    if (Object* label = row->child(tip::kRowText)) {
      const Vec2 at = e.ScreenToWorld({left + (kPad + kIcon + kIconGap) * k, top + centreY});
      label->SetPosition({at.x, at.y, 0});
    }
  }
}
