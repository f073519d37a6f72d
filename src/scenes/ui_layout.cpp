/*
 * Places UI objects by the entries of the layout file instead of by literal numbers. Each builder
 * here calls its namesake in the UI factory and hands the result to Laid, which writes the entry's
 * full geometry over the simple placement. For grids, Cell and CentredCell first derive a single
 * cell's place from the grid's entry, and that place goes through the same builders.
 */
#include "scenes/ui_layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/ui/rect_transform.h"
#include "scenes/ui_factory.h"

namespace {

// An empty place for an entry the layout lacks: the loader refuses such a file, so a build only
// meets it when the wiring is wrong.
const UiPlace& Entry(const std::optional<UiPlace>& place) {
  // Static, so the returned reference stays valid after the call. Its empty name also lets it pass
  // the name check in Laid.
  static const UiPlace none;
  return REQUIRE(place.has_value()) ? *place : none;
}

Object* Laid(Object* o, const std::string& name, const UiPlace& place) {
  // Catches an object built with another object's entry. Grid cells carry an empty name and so may
  // be called anything.
  static_cast<void>(REQUIRE(place.name.empty() || place.name == name));
  auto* rect = o->GetComponent<RectTransform>();
  rect->anchorMin = place.anchorMin;
  rect->anchorMax = place.anchorMax;
  rect->offset = place.offset;
  rect->size = place.size;
  rect->pivot = place.pivot;
  // Pitch and columns are not handed on: for a grid cell they have already been worked into the
  // offset.
  if (const auto& n = place.narrow) {
    rect->narrow =
        RectTransform::Placement{n->anchorMin, n->anchorMax, n->pivot, n->offset, n->size};
  }
  if (place.rotation) o->SetLocalRotation(*place.rotation);
  return o;
}

}  // namespace

namespace {

// From a grid's first cell to cell i of `count` with that many columns, the last row centred.
Vec2 CellShift(size_t i, size_t count, int columns, Vec2 pitch) {
  // A column count of zero or less is treated as one, which keeps the divisions below valid.
  const size_t perRow = columns > 0 ? static_cast<size_t>(columns) : 1;
  const size_t row = i / perRow;
  // Needs i below count, or the unsigned subtraction could wrap round.
  const size_t inRow = std::min(perRow, count - row * perRow);
  // Half the number of missing cells moves a short row to the middle. With 8 cells in 3 columns,
  // cell 7 is in row 2, which holds 2 cells, so its column is 1 + 0.5 = 1.5 pitches.
  const float column = static_cast<float>(i % perRow) + static_cast<float>(perRow - inRow) / 2;
  return {column * pitch.x, static_cast<float>(row) * pitch.y};
}

}  // namespace

UiPlace UiPlace::CentredCell(size_t i, size_t count) const {
  UiPlace cell = *this;
  cell.name = {};
  cell.offset = offset + CellShift(i, count, columns, pitch);
  // The narrow placement is shifted by its own columns and pitch, so the same cell may fall in
  // another row there.
  if (cell.narrow) {
    cell.narrow->offset = narrow->offset + CellShift(i, count, narrow->columns, narrow->pitch);
  }
  return cell;
}

UiPlace UiPlace::Cell(size_t i) const {
  // With so large a count each row counts as full, so no centring shift is added.
  return CentredCell(i, SIZE_MAX);
}

// The enum and the entry table come from the same macro list, so the enum's value is the index.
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
  // The font size must go in at creation, as Laid sets only the rectangle and rotation.
  return Laid(
      MakeText(e, parent, name, text, place.fontSize, place.anchorMin, place.offset, place.size),
      name, place);
}

Object* MakeButton(Engine& e, Object* parent, const std::string& name, const std::string& label,
                   const Sprite& icon, const UiPlace& place) {
  return Laid(MakeButton(e, parent, name, label, icon, place.anchorMin, place.offset, place.size),
              name, place);
}
