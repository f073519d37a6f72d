#include "scenes/ui_layout.h"

#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/ui/rect_transform.h"
#include "scenes/ui_factory.h"

namespace {

// An empty place for an entry the layout lacks: the loader refuses such a file, so a build only
// meets it when the wiring is wrong.
const UiPlace& Entry(const std::optional<UiPlace>& place) {
  static const UiPlace none;
  return REQUIRE(place.has_value()) ? *place : none;
}

Object* Laid(Object* o, const std::string& name, const UiPlace& place) {
  static_cast<void>(REQUIRE(place.name.empty() || place.name == name));
  auto* rect = o->GetComponent<RectTransform>();
  rect->anchorMin = place.anchorMin;
  rect->anchorMax = place.anchorMax;
  rect->offset = place.offset;
  rect->size = place.size;
  rect->pivot = place.pivot;
  if (place.rotation) o->SetLocalRotation(*place.rotation);
  return o;
}

}  // namespace

UiPlace UiPlace::Cell(float column, float row) const {
  UiPlace cell = *this;
  cell.name = {};
  cell.offset = offset + Vec2{column * pitch.x, row * pitch.y};
  return cell;
}

UiPlace UiPlace::Cell(size_t i) const {
  const size_t perRow = columns > 0 ? static_cast<size_t>(columns) : 1;
  return Cell(static_cast<float>(i % perRow), static_cast<float>(i / perRow));
}

const UiPlace& UiLayout::operator[](MenuUi id) const {
  return Entry(menu[static_cast<size_t>(id)]);
}

const UiPlace& UiLayout::operator[](LevelUi id) const {
  return Entry(level[static_cast<size_t>(id)]);
}

Object* MakeUiObject(Engine& e, Object* parent, const std::string& name, const UiPlace& place) {
  return Laid(MakeUiObject(e, parent, name, place.anchorMin, place.offset, place.size), name,
              place);
}

Object* MakeImage(Engine& e, Object* parent, const std::string& name, const Sprite& sprite,
                  Color color, const UiPlace& place) {
  return Laid(MakeImage(e, parent, name, sprite, color, place.anchorMin, place.offset, place.size),
              name, place);
}

Object* MakeText(Engine& e, Object* parent, const std::string& name, const std::string& text,
                 const UiPlace& place) {
  return Laid(
      MakeText(e, parent, name, text, place.fontSize, place.anchorMin, place.offset, place.size),
      name, place);
}

Object* MakeButton(Engine& e, Object* parent, const std::string& name, const std::string& label,
                   const Sprite& icon, const UiPlace& place) {
  return Laid(MakeButton(e, parent, name, label, icon, place.anchorMin, place.offset, place.size),
              name, place);
}
