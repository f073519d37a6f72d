// The scenes place their UI objects as content/layout.json says: every entry reaches the object of
// its name (a grid its cells), and a changed file moves them without a rebuild.
#include "scenes/ui_layout.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_text.h"
#include "scenes/content.h"
#include "support/content_copy.h"
#include "support/real_level_fixture.h"

namespace {

// The first object of that name in the scene, shown or hidden.
Object* Named(const Engine& e, std::string_view name) {
  std::vector<Object*> open = e.Roots();
  for (size_t i = 0; i < open.size(); ++i) {
    if (open[i]->name == name) return open[i];
    for (Object* child : open[i]->children())
      if (child) open.push_back(child);
  }
  return nullptr;
}

// Whether the object lies where the entry puts it.
void ExpectPlaced(const Object& o, const UiPlace& p) {
  SCOPED_TRACE(o.name);
  const auto* rect = o.GetComponent<RectTransform>();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->anchorMin, p.anchorMin);
  EXPECT_EQ(rect->anchorMax, p.anchorMax);
  EXPECT_EQ(rect->offset, p.offset);
  EXPECT_EQ(rect->size, p.size);
  EXPECT_EQ(rect->pivot, p.pivot);
  if (p.rotation) {
    EXPECT_EQ(o.localRotation(), *p.rotation);
  }
  if (p.fontSize > 0) {
    const auto* text = o.GetComponent<UiText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->fontSize, p.fontSize);
  }
}

// The objects of a grid's first two cells.
struct GridCells {
  const char* grid;
  const char* first;
  const char* second;
};

void ExpectSceneLaidOut(const Engine& e, std::span<const UiEntryName> names,
                        std::span<const std::optional<UiPlace>> entries,
                        std::span<const GridCells> grids) {
  ASSERT_EQ(names.size(), entries.size());
  size_t gridsSeen = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(std::string(names[i].name));
    ASSERT_TRUE(entries[i].has_value());
    if (names[i].kind != UiKind::Grid) {
      const Object* o = Named(e, names[i].name);
      ASSERT_NE(o, nullptr);
      ExpectPlaced(*o, *entries[i]);
      continue;
    }
    for (const GridCells& g : grids) {
      if (g.grid != names[i].name) continue;
      ++gridsSeen;
      const Object* first = Named(e, g.first);
      const Object* second = Named(e, g.second);
      ASSERT_TRUE(first && second);
      ExpectPlaced(*first, entries[i]->Cell(0));
      ExpectPlaced(*second, entries[i]->Cell(1));
    }
  }
  EXPECT_EQ(gridsSeen, grids.size());
}

TEST(UiLayout, EveryEntryPlacesTheObjectOfItsName) {
  std::string error;
  const auto content = LoadContent(BLOCKYARD_CONTENT_DIR, &error);
  ASSERT_TRUE(content) << error;
  RealLevelFixture f;
  f.Load("Menu");
  ExpectSceneLaidOut(*f.engine, kMenuUi, content->layout.menu, {});
  f.Load("Level");
  const GridCells levelGrids[] = {
      {"ShortBarSlots", "InvSlot0", "InvSlot1"},
      {"LongPageSlots", "InvSlot7", "InvSlot8"},
      {"LongPageExtraSlots", "InvSlot6", "InvSlot28"},
      {"ChestSlots", "ChestSlot0", "ChestSlot1"},
      {"CraftRecipeEntries", "CraftRecipeEntry0", "CraftRecipeEntry1"},
      {"FurnaceRecipeEntries", "FurnaceRecipeEntry0", "FurnaceRecipeEntry1"},
  };
  ExpectSceneLaidOut(*f.engine, kLevelUi, content->layout.level, levelGrids);
}

// Moving a button, resizing a text or spreading a grid needs the content folder only: the next
// start builds the scenes from it.
TEST(UiLayout, AChangedLayoutFileMovesTheObjects) {
  const ContentCopy content("layout");
  nlohmann::json layout = content.Read("layout.json");
  layout["Menu"]["PlayButton"]["offset"] = {0, 40};
  layout["Menu"]["PlayButton"]["size"] = {320, 90};
  layout["Menu"]["SkinArms"]["rotation"] = -30;
  layout["Level"]["DayText"]["fontSize"] = 40;
  layout["Level"]["DayText"]["pivot"] = {0, 0.5};
  layout["Level"]["ChestSlots"]["pitch"] = {80, 70};
  layout["Level"]["ChestSlots"]["columns"] = 7;
  layout["Level"]["PausePanel"].erase("anchor");
  layout["Level"]["PausePanel"]["anchorMin"] = {0.1, 0.2};
  layout["Level"]["PausePanel"]["anchorMax"] = {0.9, 0.8};
  content.Write("layout.json", layout);

  RealLevelFixture f("desktop", 1280, 720, content.dir());
  f.Load("Menu");
  const Object* play = Named(*f.engine, "PlayButton");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->GetComponent<RectTransform>()->offset, (Vec2{0, 40}));
  EXPECT_EQ(play->GetComponent<RectTransform>()->size, (Vec2{320, 90}));
  EXPECT_EQ(play->GetComponent<BoxCollider>()->size(), (Vec2{320, 90}));  // pressed where drawn
  EXPECT_EQ(Named(*f.engine, "SkinArms")->localRotation(), -30);

  f.Load("Level");
  const Object* day = Named(*f.engine, "DayText");
  EXPECT_EQ(day->GetComponent<UiText>()->fontSize, 40);
  EXPECT_EQ(day->GetComponent<RectTransform>()->pivot, (Vec2{0, 0.5f}));
  const Vec2 first = Named(*f.engine, "ChestSlot0")->GetComponent<RectTransform>()->offset;
  EXPECT_EQ(Named(*f.engine, "ChestSlot1")->GetComponent<RectTransform>()->offset,
            (first + Vec2{80, 0}));
  // Seven to a row: slot 7 starts the second row.
  EXPECT_EQ(Named(*f.engine, "ChestSlot7")->GetComponent<RectTransform>()->offset,
            (first + Vec2{0, 70}));
  const auto* pause = Named(*f.engine, "PausePanel")->GetComponent<RectTransform>();
  EXPECT_EQ(pause->anchorMin, (Vec2{0.1f, 0.2f}));
  EXPECT_EQ(pause->anchorMax, (Vec2{0.9f, 0.8f}));
}

// On a narrow canvas each object takes its narrow placement, the fields it does not give kept
// from the wide one, and a grid's cells follow the narrow columns and pitch; a resize moves them
// back and forth.
TEST(UiLayout, ANarrowScreenTakesTheNarrowPlacements) {
  const ContentCopy content("narrow");
  nlohmann::json layout = content.Read("layout.json");
  layout["Level"]["SaveButton"]["narrow"] = {{"offset", {-60, 300}}};
  layout["Level"]["ChestSlots"]["narrow"] = {
      {"anchor", {0.5, 0}}, {"offset", {-40, 100}}, {"pitch", {80, 90}}, {"columns", 2}};
  content.Write("layout.json", layout);
  RealLevelFixture f("desktop", 1280, 720, content.dir());
  f.Load("Level");
  const auto rect = [&](std::string_view name) {
    return Named(*f.engine, name)->GetComponent<RectTransform>()->ScreenRect();
  };
  const Rect wide = rect("SaveButton");
  EXPECT_EQ(wide, (Rect{1280 - 150 - 40, 56 - 40, 80, 80}));
  f.engine->SetScreenSize(360, 720);
  // Anchored top-right as before, at the narrow offset, the size kept.
  EXPECT_EQ(rect("SaveButton"), (Rect{360 - 60 - 40, 300 - 40, 80, 80}));
  // The chest's 21 slots two to a row, the last row's one slot centred.
  const Rect chest =
      Named(*f.engine, "ChestInventory")->GetComponent<RectTransform>()->ScreenRect();
  const Vec2 top{chest.x + chest.w / 2, chest.y};
  EXPECT_EQ(rect("ChestSlot0"), (Rect{top.x - 40 - 36, top.y + 100 - 36, 72, 72}));
  EXPECT_EQ(rect("ChestSlot3"), (Rect{top.x + 40 - 36, top.y + 190 - 36, 72, 72}));
  EXPECT_EQ(rect("ChestSlot20"), (Rect{top.x - 36, top.y + 100 + 10 * 90 - 36, 72, 72}));
  f.engine->SetScreenSize(1280, 720);
  EXPECT_EQ(rect("SaveButton"), wide);
}

}  // namespace
