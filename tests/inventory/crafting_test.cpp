// Crafting and smelting on the real panels: the recipe icons built from the content, counts and
// dimming, making a product through a real pointer press, the full-inventory refusal, the coal
// display, and the recipe tooltip following the pointer on desktop and on a phone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/layout.h"
#include "core/recipe_tooltip.h"
#include "core/text_width.h"
#include "frontend/more_button.h"
#include "inventory/craft_inventory_info.h"
#include "platform/objects/input.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "scenes/content.h"
#include "support/real_level_fixture.h"

namespace {

namespace station = layout::station_panel;
constexpr const char* kNoRoom = "YOU DON'T HAVE FREE SPACE IN INVENTORY";

struct Crafting : RealLevelFixture {
  explicit Crafting(const std::string& platform = "desktop", int width = 1280, int height = 720)
      : RealLevelFixture(platform, width, height) {
    LoadEmptyLevel({0, 0});
    for (size_t i = 0; i < Inventory::kSlots; ++i) inventory().Clear(i);
  }
  // Opens the long page with the station's panel, as the more button does at that station.
  void Open(bool furnace) {
    Player& p = playerState();
    (furnace ? p.furnaceCol : p.craftingCol) = &c->object();
    engine->FindByName("MoreItemButton")->GetComponent<MoreButton>()->ButtonMore();
  }
  Object* Icon(const std::string& name) const {
    Object* icon = engine->FindByName(name);
    EXPECT_NE(icon, nullptr) << name;
    return icon;
  }
  // The icon of the recipe making `product` in a panel.
  Object* RecipeFor(bool furnace, const std::string& product) const {
    for (int i = 0;; ++i) {
      Object* icon =
          engine->FindByName((furnace ? "FurnaceRecipe" : "CraftRecipe") + std::to_string(i));
      if (!icon) break;
      if (icon->GetComponent<CraftInventoryInfo>()->createName == product) return icon;
    }
    ADD_FAILURE() << "no recipe for " << product;
    return nullptr;
  }
  static std::string Count(const Object* icon) {
    return icon->parent()->child(station::kRecipeCount)->GetComponent<UiText>()->text;
  }
  static float Alpha(const Object* icon) { return icon->GetComponent<UiImage>()->color.a; }
  std::string CoalCount() const {
    return engine->FindByName("CoalCount")->GetComponent<UiText>()->text;
  }
  // A real mouse click at the centre of the icon.
  void Click(const Object* icon) {
    Input& in = engine->input();
    in.SetMousePosition(engine->ui().ScreenCenterOf(*icon));
    Frames(1);
    in.SetMouseButton(true);
    Frames(1);
    in.SetMouseButton(false);
    Frames(1);
  }
  void Hold(size_t slot, const std::string& name, int32_t size, int32_t index) {
    inventory().invName[slot] = name;
    inventory().invSize[slot] = size;
    inventory().invIndex[slot] = index;
  }
  std::vector<std::string> Notifications() const {
    std::vector<std::string> out;
    for (const auto& n : c->notifications()) out.push_back(n.message);
    return out;
  }
  Object* tooltip() const { return c->tutorialCraft.get(); }
};

TEST(CraftingPanels, EveryRecipeOfTheContentIsAnIconNamedInListOrder) {
  std::string error;
  const auto content = LoadContent(BLOCKYARD_CONTENT_DIR, &error);
  ASSERT_TRUE(content) << error;
  for (const auto& [recipes, prefix] : {std::pair{&content->crafting, "CraftRecipe"},
                                        std::pair{&content->furnace, "FurnaceRecipe"}}) {
    Crafting f;
    f.Open(recipes == &content->furnace);
    for (size_t i = 0; i < recipes->size(); ++i) {
      const RecipeDef& r = (*recipes)[i];
      Object* icon = f.Icon(prefix + std::to_string(i));
      ASSERT_NE(icon, nullptr);
      const auto* info = icon->GetComponent<CraftInventoryInfo>();
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->createName, r.createName);
      EXPECT_EQ(info->createSize, r.createSize);
      EXPECT_EQ(info->createIndex, r.createIndex);
      ASSERT_EQ(info->requirementsName.size(), r.requires_.size());
      for (size_t k = 0; k < r.requires_.size(); ++k) {
        EXPECT_EQ(info->requirementsName[k], r.requires_[k].name);
        EXPECT_EQ(info->requirementsValue[k], r.requires_[k].value);
        EXPECT_EQ(info->requirementsIndex[k], r.requires_[k].index);
      }
      // The icon shows the product as the inventory does.
      EXPECT_EQ(icon->GetComponent<UiImage>()->sprite.name(),
                f.c->itemsOri->child(static_cast<size_t>(r.createIndex))
                    ->GetComponent<SpriteRenderer>()
                    ->sprite()
                    .name());
    }
    EXPECT_EQ(f.engine->FindByName(prefix + std::to_string(recipes->size())), nullptr);
  }
}

TEST(CraftingPanels, OpeningAPanelShowsHowOftenEachRecipeCanBeMadeAndDimsTheRest) {
  struct Held {
    const char* name;
    int32_t size, index;
  };
  const struct {
    const char* what;
    std::vector<Held> held;
    const char* product;
    const char* count;  // "" dimmed
  } cases[] = {
      {"nothing held", {}, "wood2", ""},
      {"three logs", {{"wood", 3, 2}}, "wood2", "3"},
      {"stacks of one kind count together", {{"wood2", 5, 3}, {"wood2", 4, 3}}, "chest", "1"},
      {"the scarcer ingredient decides", {{"wood2", 9, 3}, {"wheat", 4, 37}}, "bed", "1"},
      {"one ingredient missing", {{"wood2", 9, 3}}, "bed", ""},
      {"short of the amount", {{"wood2", 7, 3}}, "chest", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Crafting f;
    for (size_t i = 0; i < k.held.size(); ++i)
      f.Hold(i + 7, k.held[i].name, k.held[i].size, k.held[i].index);
    f.Open(false);
    ASSERT_TRUE(f.c->craftingInventory->activeInHierarchy());
    const Object* icon = f.RecipeFor(false, k.product);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(Crafting::Count(icon), k.count);
    EXPECT_FLOAT_EQ(Crafting::Alpha(icon), *k.count ? 1.0f : 0.3f);
  }
}

// Pressing a recipe adds the product, pays the ingredients from the lowest slots, redraws the
// slots and every count in the panel; the save written next holds the new inventory.
TEST(Crafting, PressingARecipeMakesItPaysAndRecomputesEveryCount) {
  Crafting f;
  f.Hold(3, "wood", 2, 2);
  f.Open(false);
  Object* planks = f.RecipeFor(false, "wood2");
  Object* table = f.RecipeFor(false, "craftingTable");
  Object* chest = f.RecipeFor(false, "chest");
  ASSERT_TRUE(planks && table && chest);
  EXPECT_EQ(Crafting::Count(planks), "2");
  EXPECT_EQ(Crafting::Count(table), "");

  f.Click(planks);
  Inventory& inv = f.inventory();
  EXPECT_EQ(inv.invName[0], "wood2");  // the first free slot
  EXPECT_EQ(inv.invSize[0], 4);
  EXPECT_EQ(inv.invIndex[0], 3);
  EXPECT_EQ(inv.invSize[3], 1);
  EXPECT_EQ(f.c->invButtons[0]->child(layout::slot_button::kCount)->GetComponent<UiText>()->text,
            "4");
  EXPECT_EQ(Crafting::Count(planks), "1");
  EXPECT_EQ(Crafting::Count(table), "1");
  EXPECT_FLOAT_EQ(Crafting::Alpha(table), 1.0f);
  EXPECT_EQ(Crafting::Count(chest), "");

  f.Click(planks);
  EXPECT_EQ(inv.invName[3], "");  // the last log paid: the slot is free
  EXPECT_EQ(inv.invSize[0], 8);
  EXPECT_EQ(Crafting::Count(planks), "");
  EXPECT_FLOAT_EQ(Crafting::Alpha(planks), 0.3f);
  EXPECT_EQ(Crafting::Count(chest), "1");
  f.Click(planks);  // dimmed: nothing happens
  EXPECT_EQ(inv.invSize[0], 8);
  EXPECT_TRUE(f.Notifications().empty());

  f.c->SaveGame();
  const std::string saved = f.store->GetString("saveInventory", "");
  EXPECT_EQ(saved.rfind("wood2|8|3/", 0), 0u) << saved;
}

// The product goes in before the ingredients are paid: with no stack to join and no free slot it
// is refused with the notification and nothing is taken, even when paying would free a slot.
TEST(Crafting, AProductWithNowhereToGoIsRefusedAndNothingIsTaken) {
  const struct {
    const char* what;
    int32_t planksHeld;  // a stack of planks in slot 5 (0: none)
    bool freeSlot;       // slot 20 left free
    bool made;
    int32_t planksAfter;  // in slot 5
  } cases[] = {
      {"full, no stack to join", 0, false, false, 0},
      {"full, but a stack to join", 10, false, true, 14},
      {"full, the stack at the largest count", INT32_MAX - 2, false, false, INT32_MAX - 2},
      {"a free slot, the stack at the largest count", INT32_MAX - 2, true, true, INT32_MAX - 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Crafting f;
    f.Hold(0, "wood", 1, 2);  // paying frees this slot, too late for the product
    for (size_t i = 1; i < Inventory::kSlots; ++i) f.Hold(i, "filler" + std::to_string(i), 1, 16);
    if (k.planksHeld) f.Hold(5, "wood2", k.planksHeld, 3);
    if (k.freeSlot) f.inventory().Clear(20);
    f.Open(false);
    f.Click(f.RecipeFor(false, "wood2"));
    Inventory& inv = f.inventory();
    EXPECT_EQ(inv.invName[0], k.made ? "" : "wood");
    if (k.planksHeld) {
      EXPECT_EQ(inv.invSize[5], k.planksAfter);
    }
    if (k.freeSlot) {
      EXPECT_EQ(inv.invSize[20], 4);
    }
    const std::vector<std::string> expected =
        k.made ? std::vector<std::string>{} : std::vector<std::string>{kNoRoom};
    EXPECT_EQ(f.Notifications(), expected);
    if (!k.made) {
      EXPECT_EQ(f.c->notifications().back().fontSize, 28);
    }
  }
}

// Smelting pays ore and coal, the coal display counts down to 0 and the recipe dims; a recipe
// whose product is one of its ingredients (wood and coal to coal) adds before it pays.
TEST(Smelting, TurnsOreAndCoalIntoBarsCountingTheCoalDown) {
  Crafting f;
  f.Hold(7, "iron", 2, 24);
  f.Hold(8, "coal", 2, 12);
  f.Open(true);
  ASSERT_TRUE(f.c->furnaceInventory->activeInHierarchy());
  EXPECT_EQ(f.CoalCount(), "2");
  Object* bar = f.RecipeFor(true, "ironBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Crafting::Count(bar), "2");

  f.Click(bar);
  EXPECT_EQ(f.CoalCount(), "1");
  f.Click(bar);
  Inventory& inv = f.inventory();
  EXPECT_EQ(inv.CountSingleItem("ironBar"), 2);
  EXPECT_EQ(inv.CountSingleItem("iron"), 0);
  EXPECT_EQ(f.CoalCount(), "0");
  EXPECT_EQ(Crafting::Count(bar), "");
  EXPECT_FLOAT_EQ(Crafting::Alpha(bar), 0.3f);

  f.Hold(9, "wood", 1, 2);
  f.Hold(10, "coal", 1, 12);
  f.Open(true);  // closes the page
  f.Open(true);
  Object* charcoal = f.RecipeFor(true, "coal");
  f.Click(charcoal);
  EXPECT_EQ(inv.CountSingleItem("coal"), 2);
  EXPECT_EQ(inv.CountSingleItem("wood"), 0);
  EXPECT_EQ(f.CoalCount(), "2");
}

// Walking away from the table or the furnace closes its panel; the long page stays open.
TEST(CraftingPanels, LeavingTheStationClosesItsPanel) {
  for (Kind station : {Kind::CraftingTable, Kind::Furnace}) {
    Crafting f;
    Object* block = f.Place(Code(station), 0, 0);
    const Rect b = block->GetComponent<Collider>()->Bounds();
    block->SetPosition({0, -1.6f - (b.y + b.h), 0});  // under the figure's feet
    f.Frames(3);
    f.engine->FindByName("MoreItemButton")->GetComponent<MoreButton>()->ButtonMore();
    const ObjRef& panel = station == Kind::Furnace ? f.c->furnaceInventory : f.c->craftingInventory;
    ASSERT_TRUE(panel->activeSelf());
    f.SetPlayer({12, 0});
    f.Frames(3);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(f.c->longInventory->activeSelf());
  }
}

// The screen rectangle of a world object's sprite.
Rect ScreenRectOf(Engine& e, const Object& o) {
  const Rect w = o.GetComponent<SpriteRenderer>()->WorldBounds();
  const Vec2 tl = e.WorldToScreen({w.x, w.y + w.h}), br = e.WorldToScreen({w.x + w.w, w.y});
  return {tl.x, tl.y, br.x - tl.x, br.y - tl.y};
}

// The tooltip names each ingredient of the hovered recipe with what the player has and needs, in
// the warning colour while too few (and where a lacking rare find comes from); it follows the mouse
// and reads the counts again after a craft.
TEST(RecipeTooltip, NamesEachIngredientWithHaveAndNeed) {
  const struct {
    const char* product;
    std::vector<std::string> rows;
    std::vector<bool> missing;
  } cases[] = {
      {"wood2", {"WOOD 0/1"}, {true}},
      {"bed", {"PLANKS 5/3", "WHEAT 2/3"}, {false, true}},
      {"piston", {"PLANKS 5/3", "STONE 4/4", "IRON BAR 0/1"}, {false, false, true}},
      {"furnace", {"STONE 4/8"}, {true}},
      // A rare find the player lacks says where it comes from.
      {"gunpowder", {"FLINT 0/1\n1 IN 20 BROKEN GRASS OR DIRT", "COAL 0/1"}, {true, true}},
      {"tnt", {"GUNPOWDER 0/5", "SAND 0/4\n1 IN 20 BROKEN GRASS OR DIRT"}, {true, true}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.product);
    Crafting f;
    f.Hold(7, "wood2", 5, 3);
    f.Hold(8, "wheat", 2, 37);
    f.Hold(9, "stone", 4, 6);
    f.Open(false);
    Object* icon = f.RecipeFor(false, k.product);
    ASSERT_NE(icon, nullptr);
    const Vec2 centre = f.engine->ui().ScreenCenterOf(*icon);
    f.engine->input().SetMousePosition(centre);
    f.Frames(1);
    Object* tip = f.tooltip();
    ASSERT_TRUE(tip->activeSelf());
    EXPECT_EQ(f.c->tutorialOver, ObjRef(icon));
    for (size_t r = 0; r + 1 < tip->childCount(); ++r) {
      Object* row = tip->child(r + layout::recipe_tooltip::kFirstRow);
      ASSERT_EQ(row->activeSelf(), r < k.rows.size()) << r;
      if (r >= k.rows.size()) continue;
      const auto* text = row->child(layout::recipe_tooltip::kRowText)->GetComponent<UiText>();
      EXPECT_EQ(text->text, k.rows[r]);
      EXPECT_EQ(text->color, k.missing[r] ? kTooltipMissing : kTooltipText) << r;
      EXPECT_TRUE(row->GetComponent<SpriteRenderer>()->sprite());
    }
    // It moves with the mouse while nothing is in its way.
    const Vec3 before = tip->position();
    f.engine->input().SetMousePosition(centre + Vec2{5, 6});  // still over the icon
    f.Frames(1);
    const Vec2 step =
        f.engine->ScreenToWorld(centre + Vec2{5, 6}) - f.engine->ScreenToWorld(centre);
    EXPECT_NEAR(tip->position().x - before.x, step.x, 1e-3);
    EXPECT_NEAR(tip->position().y - before.y, step.y, 1e-3);

    f.engine->input().SetMousePosition({5, 5});  // off the panel
    f.Frames(1);
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_FALSE(f.c->tutorialOver);
    EXPECT_FALSE(icon->GetComponent<CraftInventoryInfo>()->over);
  }
  // A click makes the product and the rows count again under the mouse.
  Crafting f;
  f.Hold(7, "wood", 2, 2);
  f.Open(false);
  Object* planks = f.RecipeFor(false, "wood2");
  f.Click(planks);
  ASSERT_TRUE(f.tooltip()->activeSelf());
  EXPECT_EQ(f.tooltip()->child(1)->child(0)->GetComponent<UiText>()->text, "WOOD 1/1");
}

// Over every recipe of both panels, on wide, square and tall screens, the tooltip lies inside the
// screen, off the pointer, and clear of the titles of the page and the panel; its background holds
// its texts.
TEST(RecipeTooltip, StaysOnScreenOffThePointerAndClearOfThePanelTitles) {
  const struct { int w, h; } screens[] = {{1280, 720}, {720, 720}, {2400, 1080}, {360, 720}};
  for (const auto& size : screens) {
    for (bool furnace : {false, true}) {
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << (furnace ? " furnace" : ""));
      Crafting f("desktop", size.w, size.h);
      f.Open(furnace);
      const Rect screen{0, 0, static_cast<float>(size.w), static_cast<float>(size.h)};
      std::vector<Rect> titles;
      for (const char* name : {"LongInventoryTitle", furnace ? "FurnaceTitle" : "CraftingTitle"})
        titles.push_back(f.engine->FindByName(name)->GetComponent<RectTransform>()->ScreenRect());
      for (int i = 0;; ++i) {
        Object* icon =
            f.engine->FindByName((furnace ? "FurnaceRecipe" : "CraftRecipe") + std::to_string(i));
        if (!icon) break;
        SCOPED_TRACE(i);
        const Vec2 centre = f.engine->ui().ScreenCenterOf(*icon);
        f.engine->input().SetMousePosition(centre);
        f.Frames(1);
        ASSERT_TRUE(f.tooltip()->activeSelf());
        const Rect back = ScreenRectOf(*f.engine, *f.tooltip()->child(0));
        EXPECT_GE(back.x, -0.5f);
        EXPECT_GE(back.y, -0.5f);
        EXPECT_LE(back.x + back.w, screen.w + 0.5f);
        EXPECT_LE(back.y + back.h, screen.h + 0.5f);
        EXPECT_FALSE(back.Contains(centre));
        for (const Rect& t : titles) {
          const bool overlaps = back.x < t.x + t.w && back.x + back.w > t.x &&
                                back.y < t.y + t.h - 0.5f && back.y + back.h > t.y;
          EXPECT_FALSE(overlaps) << "tooltip " << back.x << "," << back.y << " " << back.w << "x"
                                 << back.h << " title at " << t.x << "," << t.y;
        }
        for (size_t r = 1; r < f.tooltip()->childCount(); ++r) {
          Object* row = f.tooltip()->child(r);
          if (!row->activeSelf()) continue;
          const auto* text = row->child(0)->GetComponent<UiText>();
          const Vec2 at = f.engine->WorldToScreen(row->child(0)->position().xy());
          EXPECT_LE(at.x + WidestLinePx(text->text, static_cast<float>(text->PixelSize())),
                    back.x + back.w);
          EXPECT_GT(at.y, back.y);
          EXPECT_LT(at.y, back.y + back.h);
        }
        f.engine->input().SetMousePosition({1, 1});
        f.Frames(1);
      }
    }
  }
}

// Pictures: an ingredient's block sprite, except coal's ore block, which shows the item.
TEST(RecipeTooltip, PicturesComeFromTheBlockTemplateExceptCoal) {
  Crafting f;
  f.Open(true);
  Object* icon = f.RecipeFor(true, "ironBar");  // iron (24), then coal (12)
  f.engine->input().SetMousePosition(f.engine->ui().ScreenCenterOf(*icon));
  f.Frames(1);
  auto picture = [&](size_t row) {
    return f.tooltip()->child(row)->GetComponent<SpriteRenderer>()->sprite().name();
  };
  auto art = [](Object* templates, size_t i) {
    return templates->child(i)->GetComponent<SpriteRenderer>()->sprite().name();
  };
  EXPECT_EQ(picture(1), art(f.c->blocksOri.get(), 24));
  EXPECT_EQ(picture(2), art(f.c->itemsOri.get(), 12));
}

// Closing the page under the pointer takes the tooltip with it.
TEST(RecipeTooltip, ClosingThePanelUnderThePointerHidesIt) {
  Crafting f;
  f.Open(false);
  Object* icon = f.RecipeFor(false, "bed");
  f.engine->input().SetMousePosition(f.engine->ui().ScreenCenterOf(*icon));
  f.Frames(1);
  ASSERT_TRUE(f.tooltip()->activeSelf());
  f.Open(false);  // the more button again: page and panel close
  f.Frames(1);
  EXPECT_FALSE(f.tooltip()->activeSelf());
  EXPECT_FALSE(f.c->tutorialOver);
}

// On a phone the finger on the icon shows the tooltip, which follows it; lifting the finger over
// the icon crafts and hides it.
TEST(RecipeTooltip, FollowsTheTouchingFingerOnAPhone) {
  Crafting f("android");
  f.Hold(7, "wood", 1, 2);
  f.Open(false);
  Object* icon = f.RecipeFor(false, "wood2");
  const Vec2 centre = f.engine->ui().ScreenCenterOf(*icon);
  Input& in = f.engine->input();
  in.SetMousePosition({5, 5});  // the mouse is not read on a phone
  in.SetTouch({3, TouchPhase::Began, centre});
  f.Frames(1);
  Object* tip = f.tooltip();
  ASSERT_TRUE(tip->activeSelf());
  const Vec3 before = tip->position();
  in.SetTouch({3, TouchPhase::Moved, centre + Vec2{4, -3}});
  f.Frames(1);
  const Vec2 step = f.engine->ScreenToWorld(centre + Vec2{4, -3}) - f.engine->ScreenToWorld(centre);
  EXPECT_NEAR(tip->position().x - before.x, step.x, 1e-3);
  EXPECT_NEAR(tip->position().y - before.y, step.y, 1e-3);
  in.SetTouch({3, TouchPhase::Ended, centre + Vec2{4, -3}});
  f.Frames(2);
  EXPECT_FALSE(tip->activeSelf());
  EXPECT_EQ(f.inventory().CountSingleItem("wood2"), 4);
}

}  // namespace
