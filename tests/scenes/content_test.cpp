/*
 * Tests the game's content in two ways: the shipped JSON files and art are loaded and checked for
 * names, indexes, tags, colliders and sprites, and small hand-written or edited documents are
 * parsed to see that each fault is refused with a message naming the entry. ParseContent reports
 * faults found within the documents, while CheckRecipes, CheckKinds, CheckSounds and CheckLayout
 * look at content that has already parsed. The tests of the shipped files share one cached copy,
 * so they must treat it as read-only. The refusal tests first show that an intact input passes, so
 * that a later refusal can be put down to the one fault introduced.
 */
#include "scenes/content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/kinds.h"
#include "platform/render/pixel_art.h"

namespace {

// Distance between the centres of neighbouring cells in world units. A collider that reaches this
// far from its own centre would touch the next cell's centre.
constexpr float kCell = 1.6f;

// The content is loaded once, on the first call, and the same object is handed to every caller. A
// failed load is recorded as a failure of whichever test called first and leaves empty Content
// behind, so the size assertions in later tests stop them before they index into nothing. EXPECT
// is used because a fatal ASSERT cannot return from a function that yields a value.
const Content& RealContent() {
  static const Content content = [] {
    std::string error;
    auto loaded = LoadContent(BLOCKYARD_CONTENT_DIR, &error);
    EXPECT_TRUE(loaded.has_value()) << error;
    return loaded.value_or(Content{});
  }();
  return content;
}

// A placeholder keeps its index in the block list although the kind exists only as an item. The
// length test demands something in front of the suffix, so cutting off the last four characters
// always leaves a usable name.
bool IsPlaceholder(const TemplateDef& t) {
  return t.name.size() > 4 && t.name.ends_with("NULL");
}

// Returns the first component of that type, or null when the template has none. The pointer leads
// into the template's own vector, so it is good only while that template lives unchanged.
const ComponentDef* FindComponent(const TemplateDef& t, const std::string& type) {
  for (const ComponentDef& c : t.components) {
    if (c.type == type) return &c;
  }
  return nullptr;
}

// Walks the template depth first and adds a pair of path and sprite name for each sprite found,
// parent before children. The path grows by one name per level, so the piston's head is reported
// as "piston/pistonHead". A template without a sprite adds nothing itself, yet its children are
// still visited.
void CollectSprites(const TemplateDef& t, const std::string& where,
                    std::vector<std::pair<std::string, std::string>>& out) {
  if (!t.sprite.empty()) out.push_back({where, t.sprite});
  for (size_t i = 0; i < t.children.size(); ++i) {
    CollectSprites(t.children[i], where + "/" + t.children[i].name, out);
  }
}

// Ties fixed indexes to names in both lists, so an entry inserted, removed or moved ahead of a
// listed kind shows up here.
TEST(ContentTest, RealContentLoadsWithEveryKindAtItsIndex) {
  const Content& c = RealContent();
  // The largest index in the table below is 60, so 61 entries are needed before the lists can be
  // indexed. These are fatal assertions because carrying on with a shorter list would read past
  // its end.
  ASSERT_GE(c.blocks.size(), 61u);
  ASSERT_GE(c.items.size(), 61u);
  struct Kind {
    size_t index;
    const char* block;
    const char* item;      // the item template's name
    const char* itemName;  // what an inventory slot holds
  };
  // Three names belong to one index: for bread the block is "breadNULL", the item template
  // "breadItem" and the inventory name plain "bread". A kind that can be placed uses the same word
  // for its block and its inventory name, as with "grass".
  const Kind kinds[] = {
      {0, "grass", "grassItem", "grass"},
      {2, "wood", "woodItem", "wood"},
      {4, "leaves", "leavesItem", "leaves"},
      {5, "breadNULL", "breadItem", "bread"},
      {9, "chest", "chestItem", "chest"},
      {10, "craftingTable", "craftingTableItem", "craftingTable"},
      {12, "coal", "coalItem", "coal"},
      {16, "flower1", "flower1Item", "flower1"},
      {34, "tallgrass", "tallgrassItem", "tallgrass"},
      {36, "treeBranch", "treeBranchItem", "treeBranch"},
      {37, "wheat", "wheatItem", "wheat"},
      {38, "door", "doorItem", "door"},
      {39, "lava", "lavaItem", "lava"},
      {40, "water", "waterItem", "water"},
      {41, "woodFence", "woodFenceItem", "woodFence"},
      {42, "woodFence2", "woodFence2Item", "woodFence2"},
      {43, "stoneFence", "stoneFenceItem", "stoneFence"},
      {44, "stoneFence2", "stoneFence2Item", "stoneFence2"},
      {45, "flintNULL", "flintItem", "flint"},
      {49, "cake", "cakeItem", "cake"},
      {50, "carrot", "carrotItem", "carrot"},
      {51, "chickenRawNULL", "chickenRawItem", "chickenRaw"},
      {52, "chickenCookedNULL", "chickenCookedItem", "chickenCooked"},
      {54, "eggNULL", "eggItem", "egg"},
      {56, "melon", "melonItem", "melon"},
      {58, "appleNULL", "appleItem", "apple"},
      {59, "bed", "bedItem", "bed"},
      {60, "piston", "pistonItem", "piston"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.block);
    EXPECT_EQ(c.blocks[k.index].name, k.block);
    EXPECT_EQ(c.items[k.index].name, k.item);
    // The item record is optional, so its presence is settled before the next line reads through
    // it.
    ASSERT_TRUE(c.items[k.index].item.has_value());
    EXPECT_EQ(c.items[k.index].item->itemName, k.itemName);
  }
  // The chicken is the first creature; it is tapped like a block and stands on its own body.
  ASSERT_GE(c.animals.size(), 1u);
  const TemplateDef& chicken = c.animals[0];
  EXPECT_EQ(chicken.name, "chicken");
  EXPECT_EQ(chicken.tag, "block");
  // Both optionals must be filled before they are read below. The chicken needs a solid collider
  // and a dynamic body, whereas ordinary blocks have no body at all.
  ASSERT_TRUE(chicken.collider && chicken.body);
  EXPECT_FALSE(chicken.collider->trigger);
  EXPECT_EQ(chicken.body->type, "dynamic");
  EXPECT_NE(FindComponent(chicken, "Chicken"), nullptr);
  // Only the egg item cracks when thrown.
  for (size_t i = 0; i < c.items.size(); ++i) {
    SCOPED_TRACE(c.items[i].name);
    // The comparison works both ways: the egg must have the component and every other item must
    // lack it. The leading :: is needed because the local struct Kind hides the global one inside
    // this test.
    EXPECT_EQ(FindComponent(c.items[i], "Egg") != nullptr, i == Index(::Kind::Egg));
  }
}

// Reads blocks and items side by side, since index i means the same kind in both lists. Which
// checks apply to a block depends on its name suffix, while the item checks hold for every entry.
TEST(ContentTest, PlaceholdersAreInvisibleAndItemsMatchTheirPlace) {
  const Content& c = RealContent();
  // Kinds that must be present as placeholders. The comparison at the end goes one way only: each
  // name here has to be found, but a placeholder beyond this list is not reported.
  const std::set<std::string> itemOnly = {"bread", "chickenCooked", "chickenRaw", "cookie", "egg",
                                          "flint", "gunpowder",     "pumpkinPie", "apple"};
  std::set<std::string> placeholders;
  for (size_t i = 0; i < c.blocks.size(); ++i) {
    const TemplateDef& b = c.blocks[i];
    const TemplateDef& item = c.items[i];
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(item.item.has_value());
    // The record repeats the item's own position in the list. Code that has only the record can
    // then get back to the template by index.
    EXPECT_EQ(item.item->itemIndex, static_cast<int32_t>(i));
    EXPECT_EQ(item.tag, "item");
    ASSERT_TRUE(item.collider && item.body);
    EXPECT_FALSE(item.collider->trigger);  // picked up and removed by solid contacts
    EXPECT_EQ(item.body->type, "dynamic");
    EXPECT_TRUE(item.body->fixedRotation);
    EXPECT_FALSE(item.sprite.empty());
    if (IsPlaceholder(b)) {
      // Drops the four-letter suffix: "breadNULL" has nine characters, the first five are kept,
      // and "bread" is what the item must be called in an inventory slot.
      const std::string plain = b.name.substr(0, b.name.size() - 4);
      placeholders.insert(plain);
      // With neither collider nor sprite, a placeholder can be neither touched nor seen. It only
      // holds its index open so that the later blocks keep theirs.
      EXPECT_FALSE(b.collider.has_value());
      EXPECT_TRUE(b.sprite.empty());
      EXPECT_EQ(item.item->itemName, plain);
    } else {
      EXPECT_EQ(item.item->itemName, b.name);  // a placeable kind is held by its block name
    }
  }
  for (const std::string& name : itemOnly) EXPECT_EQ(placeholders.count(name), 1u) << name;
}

// The first loop applies rules common to all placeable blocks, the table then pins down solidity
// and behaviour of chosen kinds, and the piston's child order is checked last.
TEST(ContentTest, BlocksCarryTheirTagsCollidersAndBehaviour) {
  const Content& c = RealContent();
  // Colliders cover the cell centre (a 0.1 probe finds them) and stop short of the neighbouring
  // cell centres, so the stone made between water and lava has room. A door is two cells tall.
  for (size_t i = 0; i < c.blocks.size(); ++i) {
    const TemplateDef& b = c.blocks[i];
    if (IsPlaceholder(b)) continue;
    SCOPED_TRACE(b.name);
    // Placeholders were skipped above, so every block left must have a collider, and it must be a
    // box because the arithmetic below relies on a width and a height.
    ASSERT_TRUE(b.collider.has_value());
    ASSERT_EQ(b.collider->shape, "box");
    // The stored size is the full width and height, so half of it is the reach from the box's
    // centre to its edges. A size of 1.58 gives 0.79.
    const Vec2 half = b.collider->size * 0.5f;
    const Vec2 off = b.collider->offset;
    // The box must still cover 0.1 on both sides of the cell centre after its offset. With a half
    // width of 0.79 and no offset, 0 is compared with 0.69; an offset of 0.7 would leave only 0.09
    // on one side and fail.
    EXPECT_LE(std::abs(off.x), half.x - 0.1f);
    EXPECT_LE(std::abs(off.y), half.y - 0.1f);
    EXPECT_LT(std::abs(off.x) + half.x, kCell);
    // Reach above and below the cell centre. A positive y offset lengthens the first and shortens
    // the second by the same amount, so a box of half height 1.6 raised by 0.8 reaches 2.4 up and
    // 0.8 down.
    const float up = off.y + half.y, down = half.y - off.y;
    EXPECT_LT(down, kCell);
    if (b.name == "door") {  // it also covers the centre of the cell above, no farther
      // The door has to cover the upper cell's centre by the same 0.1 margin, so its top must lie
      // above 1.7 and still below 3.2, the centre of the second cell up.
      EXPECT_GT(up, kCell + 0.1f);
      EXPECT_LT(up, 2 * kCell);
    } else {
      EXPECT_LT(up, kCell);
    }
    EXPECT_FALSE(b.body.has_value());
    // The connecting fence pieces have a tag of their own, so a search for "block" does not return
    // them.
    const bool connector = b.name == "woodFence2" || b.name == "stoneFence2";
    EXPECT_EQ(b.tag, connector ? "block2" : "block");
    // The comparison and the || bind tighter than the conditional, so both plain fences are
    // expected at -5 and every other block, connectors included, at 0.
    EXPECT_EQ(b.z, b.name == "woodFence" || b.name == "stoneFence" ? -5.0f : 0.0f);
  }

  struct Kind {
    size_t index;
    bool trigger;
    const char* component;  // "" for none (yet: behaviours join the catalogue with their code)
  };
  // Each row gives index, whether the collider is a trigger, and the component expected. Indexes
  // in this table must belong to placeable blocks, as the loop demands a collider for each of
  // them.
  const Kind kinds[] = {
      {0, false, ""},         {2, false, ""},        {4, false, "Leaves"},   {9, false, "Chest"},
      {16, true, ""},         {17, true, ""},        {18, true, ""},         {27, true, ""},
      {28, true, "Mushroom"}, {34, true, ""},        {35, false, "Tnt"},     {36, true, "Tree"},
      {37, true, "GrowItem"}, {38, false, "Door"},   {39, false, "Lava"},    {40, true, "Water"},
      {41, false, ""},        {43, false, ""},       {50, true, "GrowItem"}, {56, true, "GrowItem"},
      {59, false, ""},        {60, false, "Piston"},
  };
  for (const Kind& k : kinds) {
    const TemplateDef& b = c.blocks[k.index];
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(b.collider.has_value());
    EXPECT_EQ(b.collider->trigger, k.trigger);
    // An empty name is a requirement and not a skipped check: the block must then have no
    // components whatsoever. Giving such a block a behaviour therefore means changing its row as
    // well.
    if (*k.component) {
      EXPECT_NE(FindComponent(b, k.component), nullptr);
    } else {
      EXPECT_TRUE(b.components.empty());
    }
  }
  // The piston's head is its first child and has no collider of its own.
  const TemplateDef& piston = c.blocks[60];
  // The head is addressed as child 0, so a child inserted before it would take its place. The list
  // must be known to be non-empty before that index is used.
  ASSERT_FALSE(piston.children.empty());
  EXPECT_EQ(piston.children[0].name, "pistonHead");
  EXPECT_EQ(piston.children[0].sprite, "pistonHead");
  EXPECT_FALSE(piston.children[0].collider.has_value());
}

// Gathers every sprite name used by the templates, nested children included, and looks each one up
// in the art folder. A misspelt name is reported together with the path of the template that uses
// it.
TEST(ContentTest, EverySpriteNamedIsDrawn) {
  const Content& c = RealContent();
  PixelArtResult art = LoadPixelArtFolder(std::string(BLOCKYARD_CONTENT_DIR) + "/art");
  // Art that failed to load would make every lookup below fail, so the loader's own message is
  // shown instead.
  ASSERT_EQ(art.error, "");
  std::vector<std::pair<std::string, std::string>> named;
  // The list holds pointers, which lets one loop cover all three vectors without copying them.
  for (const auto* list : {&c.blocks, &c.items, &c.animals}) {
    for (const TemplateDef& t : *list) CollectSprites(t, t.name, named);
  }
  // Guards against passing with nothing to check: if the collecting step found few or no names,
  // the loop below would succeed without proving anything.
  ASSERT_GT(named.size(), 100u);
  for (const auto& [where, sprite] : named) {
    EXPECT_EQ(art.sprites.count(sprite), 1u) << where << " names sprite " << sprite;
  }
}

// A recipe refers to an item twice, by inventory name and by index. Both must lead to the same
// item for the product and for every ingredient, in both recipe lists.
TEST(ContentTest, RecipesNameKindsOfTheCatalogue) {
  const Content& c = RealContent();
  // Built from the items themselves, so the recipes are compared with the catalogue and not with
  // another handwritten list.
  std::map<std::string, int32_t> inventoryNames;
  for (const TemplateDef& item : c.items) {
    if (item.item) inventoryNames[item.item->itemName] = item.item->itemIndex;
  }
  // A failed ASSERT leaves only this lambda, so the remaining names of the recipe are still
  // checked.
  auto check = [&](const std::string& name, int32_t index) {
    ASSERT_GE(index, 0);
    ASSERT_LT(index, static_cast<int32_t>(c.items.size()));
    // The name must be known before the map is indexed: operator[] would insert a missing name
    // with the value 0, which is also the index of grass, and a wrong name could then seem to
    // match.
    ASSERT_EQ(inventoryNames.count(name), 1u) << name;
    EXPECT_EQ(inventoryNames[name], index) << name;  // the tooltip's picture is the same kind
  };
  ASSERT_FALSE(c.crafting.empty());
  ASSERT_FALSE(c.furnace.empty());
  std::set<std::string> products;
  for (const auto* list : {&c.crafting, &c.furnace}) {
    for (const RecipeDef& r : *list) {
      SCOPED_TRACE(r.createName);
      check(r.createName, r.createIndex);
      // The field has a trailing underscore because requires is a keyword since C++20.
      for (const Ingredient& ing : r.requires_) check(ing.name, ing.index);
      products.insert(r.createName);
    }
  }
  // Smelting must use up coal, so each furnace recipe has to list it among its ingredients. Its
  // position in the list does not matter.
  for (const RecipeDef& r : c.furnace) {
    bool coal = false;
    for (const Ingredient& ing : r.requires_) coal = coal || ing.name == "coal";
    EXPECT_TRUE(coal) << r.createName << " is smelted without coal";
  }
  // These products must be obtainable from crafting or smelting, whichever list they are in. Other
  // products are allowed and are not reported.
  for (const char* expected :
       {"wood2", "craftingTable", "chest", "furnace", "ladder", "door", "bed", "tnt", "piston",
        "glassWhite", "ironBar", "chickenCooked", "bread", "cake"}) {
    EXPECT_EQ(products.count(expected), 1u) << expected;
  }
}

// Runs a table of faulty documents through ParseContent and looks for the file, the path of the
// entry and the reason in the message. The five documents are passed separately, so a row has to
// spell out only the ones that matter to it.
TEST(ContentTest, MalformedContentIsRefusedNamingTheEntry) {
  // Building block for the catalogues below: the smallest complete entry, to which a row can add a
  // faulty neighbour.
  const std::string block =
      R"({"name": "grass", "sprite": "grass", "collider": {"size": [1.58, 1.58]}})";
  const std::string item0 =
      R"({"name": "grassItem", "item": {"itemName": "grass", "itemIndex": 0}})";
  const std::string goodCatalogue = R"({"blocks": [)" + block + R"(], "items": [)" + item0 + "]}";
  // Names only grass at index 0, which the good catalogue contains, so the two fit together.
  const std::string goodRecipes =
      R"({"crafting": [{"create": {"name": "grass", "size": 1, "index": 0},
                        "requires": [{"name": "grass", "value": 2, "index": 0}]}]})";
  // Members are filled in order, and the last three have defaults that parse. A row about sounds
  // must therefore write out "{}" for the animations first, and a row about the layout must write
  // out both animations and sounds.
  struct Case {
    const char* what;
    std::string catalogue, recipes;
    // Compared as a substring, so a row may stop at the part that identifies the entry and leave
    // the rest of the wording free.
    std::string expected;  // part of the message
    std::string animations = "{}";
    std::string sounds = R"({"sounds": []})";
    std::string layout = "{}";
  };
  // Puts extra fields inside the only layer of a sound that is otherwise complete. The text must
  // start with its own comma, as in ', "atack": 0.01'; an empty string gives the intact document.
  auto sound = [](const std::string& fields) {
    return R"({"sounds": [{"name": "click", "layers": [{"wave": "sine", "freq": 440, "duration": 0.1)" +
           fields + "}]}]}";
  };
  // Does the same for one entry of the Menu scene. The anchor and offset are already there but the
  // size is not, so each caller adds it, and leaving the fields empty is how the missing size is
  // tested.
  auto menuEntry = [](const std::string& name, const std::string& fields) {
    return R"({"Menu": {")" + name + R"(": {"anchor": [0.5, 0.5], "offset": [0, 0])" + fields +
           "}}}";
  };
  // The two huge numbers fail at different stages. 1e300 fits a double, so the JSON parses and the
  // field is then refused because a float ends near 3.4e38; 1e999 exceeds a double as well, so the
  // JSON parser itself gives up and no entry can be named. In the layout rows, size, pitch and
  // columns are judged by the kind of object: a button may have no columns, while a grid needs at
  // least one.
  const Case cases[] = {
      {"bad JSON", R"({"blocks": [)", goodRecipes, "catalogue.json: not valid JSON"},
      {"missing name", R"({"blocks": [)" + block + R"(, {"sprite": "dirt"}], "items": []})",
       goodRecipes, "catalogue.json: blocks[1].name: missing"},
      {"collider size of one number",
       R"({"blocks": [{"name": "dirt", "collider": {"size": [1.5]}}], "items": []})", goodRecipes,
       "catalogue.json: blocks[0].collider.size: expected two numbers"},
      {"a number too large for a float",
       R"({"blocks": [{"name": "dirt", "collider": {"size": [1e300, 1.5]}}], "items": []})",
       goodRecipes, "catalogue.json: blocks[0].collider.size: expected two numbers"},
      {"a number too large for a double", R"({"blocks": [{"name": "dirt", "z": 1e999}]})",
       goodRecipes, "catalogue.json: not valid JSON"},
      {"itemIndex out of place",
       R"({"blocks": [)" + block + R"(], "items": [)" + item0 +
           R"(, {"name": "dirtItem", "item": {"itemName": "dirt", "itemIndex": 7}}]})",
       goodRecipes, "catalogue.json: items[1].item.itemIndex"},
      {"recipe with no ingredients", goodCatalogue,
       R"({"crafting": [], "furnace": [{"create": {"name": "grass", "size": 1, "index": 0},
                                         "requires": []}]})",
       "recipes.json: furnace[0].requires"},
      {"a door sensor that is not a box",
       R"({"blocks": [{"name": "door", "sensor": {"shape": "circle", "radius": 1}}], "items": []})",
       goodRecipes, "catalogue.json: blocks[0].sensor.shape"},
      {"animation of an unknown property", goodCatalogue, goodRecipes,
       "animations.json: fig.clips[0].tracks[0].property: unknown property 'colour'",
       R"({"fig": {"clips": [{"name": "run", "tracks": [{"path": "0", "property": "colour",
                                                        "keys": [[0, 1]]}]}]}})"},
      {"keys going back in time", goodCatalogue, goodRecipes,
       "animations.json: fig.clips[0].tracks[0].keys: times must not go back",
       R"({"fig": {"clips": [{"name": "run", "tracks": [{"path": "0", "property": "rotation",
                                                        "keys": [[1, 0], [0.5, 9]]}]}]}})"},
      {"animations not an object", goodCatalogue, goodRecipes,
       "animations.json: expected an object", "[]"},
      {"sounds: bad JSON", goodCatalogue, goodRecipes, "sounds.json: not valid JSON", "{}",
       R"({"sounds": [)"},
      {"sounds: the list misnamed", goodCatalogue, goodRecipes, "sounds.json: sound: unknown field",
       "{}", R"({"sound": []})"},
      {"sounds: not a list", goodCatalogue, goodRecipes, "sounds.json: sounds: expected a list",
       "{}", R"({"sounds": {"click": {}}})"},
      {"a sound without a name", goodCatalogue, goodRecipes, "sounds.json: sounds[0].name: missing",
       "{}", R"({"sounds": [{"layers": [{"wave": "noise", "duration": 0.1}]}]})"},
      {"a sound named twice", goodCatalogue, goodRecipes,
       R"(sounds.json: sounds[1].name: "click" is already sounds[0])", "{}",
       R"({"sounds": [{"name": "click", "layers": [{"wave": "noise", "duration": 0.1}]},
                      {"name": "click", "layers": [{"wave": "noise", "duration": 0.2}]}]})"},
      {"a sound's unknown field", goodCatalogue, goodRecipes,
       "sounds.json: sounds[0] (click): layers[0].atack: unknown field", "{}",
       sound(R"(, "atack": 0.01)")},
      {"a wave out of range", goodCatalogue, goodRecipes,
       R"(sounds.json: sounds[0] (click): layers[0].wave: unknown waveform "sqare")", "{}",
       R"({"sounds": [{"name": "click", "layers": [{"wave": "sqare", "freq": 440,
                                                    "duration": 0.1}]}]})"},
      {"a frequency out of range", goodCatalogue, goodRecipes,
       "sounds.json: sounds[0] (click): layers[0].startFreq: must be between 0 and 20000", "{}",
       R"({"sounds": [{"name": "click", "layers": [{"wave": "saw", "startFreq": 30000,
                                                    "duration": 0.1}]}]})"},
      {"a sustain out of range", goodCatalogue, goodRecipes,
       "sounds.json: sounds[0] (click): layers[0].envelope.sustain: must be between 0 and 1", "{}",
       sound(R"(, "envelope": {"sustain": 2})")},
      {"layout: bad JSON", goodCatalogue, goodRecipes, "layout.json: not valid JSON", "{}",
       R"({"sounds": []})", R"({"Menu": )"},
      {"layout: an unknown scene", goodCatalogue, goodRecipes,
       "layout.json: Title: no scene of that name", "{}", R"({"sounds": []})", R"({"Title": {}})"},
      {"layout: an unknown entry", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButon: no UI object of that name in Menu", "{}", R"({"sounds": []})",
       menuEntry("PlayButon", R"(, "size": [300, 84])")},
      {"layout: an anchor of one number", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButton.anchor: expected two numbers", "{}", R"({"sounds": []})",
       R"({"Menu": {"PlayButton": {"anchor": [0.5], "offset": [0, 0], "size": [1, 1]}}})"},
      {"layout: no size", goodCatalogue, goodRecipes, "layout.json: Menu.PlayButton.size: missing",
       "{}", R"({"sounds": []})", menuEntry("PlayButton", "")},
      {"layout: a size that is no number", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButton.size: expected two numbers", "{}", R"({"sounds": []})",
       menuEntry("PlayButton", R"(, "size": ["wide", 84])")},
      {"layout: a negative size", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButton.size: must not be negative", "{}", R"({"sounds": []})",
       menuEntry("PlayButton", R"(, "size": [300, -84])")},
      {"layout: an unknown field", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButton.colour: unknown field", "{}", R"({"sounds": []})",
       menuEntry("PlayButton", R"(, "size": [300, 84], "colour": 1)")},
      {"layout: a font size on a button", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButton.fontSize: only a text has a font size", "{}",
       R"({"sounds": []})", menuEntry("PlayButton", R"(, "size": [300, 84], "fontSize": 30)")},
      {"layout: a text without its font size", goodCatalogue, goodRecipes,
       "layout.json: Menu.SettingsTitle.fontSize: missing", "{}", R"({"sounds": []})",
       menuEntry("SettingsTitle", R"(, "size": [400, 44])")},
      {"layout: a font size of a fraction", goodCatalogue, goodRecipes,
       "layout.json: Menu.SettingsTitle.fontSize: expected a whole number", "{}",
       R"({"sounds": []})", menuEntry("SettingsTitle", R"(, "size": [400, 44], "fontSize": 2.5)")},
      {"layout: both kinds of anchor", goodCatalogue, goodRecipes,
       "layout.json: Menu.Logo.anchor: give either anchor or anchorMin and anchorMax", "{}",
       R"({"sounds": []})", menuEntry("Logo", R"(, "size": [1, 1], "anchorMin": [0, 0])")},
      {"layout: a grid without columns", goodCatalogue, goodRecipes,
       "layout.json: Level.ChestSlots.columns: missing", "{}", R"({"sounds": []})",
       R"({"Level": {"ChestSlots": {"anchor": [0.5, 0.5], "offset": [0, 0], "size": [72, 72],
                                    "pitch": [76, 76]}}})"},
      {"layout: a grid of no columns", goodCatalogue, goodRecipes,
       "layout.json: Level.ChestSlots.columns: must be at least 1", "{}", R"({"sounds": []})",
       R"({"Level": {"ChestSlots": {"anchor": [0.5, 0.5], "offset": [0, 0], "size": [72, 72],
                                    "pitch": [76, 76], "columns": 0}}})"},
      {"layout: a narrow placement that is no object", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButton.narrow: expected an object", "{}", R"({"sounds": []})",
       menuEntry("PlayButton", R"(, "size": [300, 84], "narrow": [0, 1])")},
      {"layout: a font size in a narrow placement", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButton.narrow.fontSize: not a field of a narrow placement", "{}",
       R"({"sounds": []})",
       menuEntry("PlayButton", R"(, "size": [300, 84], "narrow": {"fontSize": 20})")},
      {"layout: columns in a button's narrow placement", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButton.narrow.columns: only a grid has a pitch and columns", "{}",
       R"({"sounds": []})",
       menuEntry("PlayButton", R"(, "size": [300, 84], "narrow": {"columns": 2})")},
      {"layout: a narrow size below zero between equal anchors", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButton.narrow.size: must not be negative between equal anchors", "{}",
       R"({"sounds": []})",
       menuEntry("PlayButton", R"(, "size": [300, 84], "narrow": {"size": [-10, 84]})")},
      {"layout: one narrow anchor of the two", goodCatalogue, goodRecipes,
       "layout.json: Menu.PlayButton.narrow.anchor: give anchorMin and anchorMax together", "{}",
       R"({"sounds": []})",
       menuEntry("PlayButton", R"(, "size": [300, 84], "narrow": {"anchorMin": [0, 0]})")},
      {"layout: a narrow grid of no columns", goodCatalogue, goodRecipes,
       "layout.json: Level.ChestSlots.narrow.columns: must be at least 1", "{}",
       R"({"sounds": []})",
       R"({"Level": {"ChestSlots": {"anchor": [0.5, 0.5], "offset": [0, 0], "size": [72, 72],
                                    "pitch": [76, 76], "columns": 6,
                                    "narrow": {"columns": 0}}}})"},
  };
  std::string error;
  // All the shared pieces must parse together before any refusal counts. If one of them were
  // faulty, rows built on it could be refused for that reason instead of their own.
  ASSERT_TRUE(ParseContent(goodCatalogue, goodRecipes, &error, "{}", sound(""),
                           menuEntry("PlayButton", R"(, "size": [300, 84])"))
                  .has_value())
      << error;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Emptied each time, so a message left from the previous row cannot satisfy this one.
    error.clear();
    EXPECT_FALSE(
        ParseContent(k.catalogue, k.recipes, &error, k.animations, k.sounds, k.layout).has_value());
    // The whole message is printed on failure, which shows what was complained about instead.
    EXPECT_NE(error.find(k.expected), std::string::npos) << error;
  }
}

// A recipe's product and ingredients are found by item index and inventory name: the two must
// agree, and an ingredient is listed once, or the panels, the tooltip and the payment would
// disagree about what the recipe takes.
TEST(ContentTest, RecipesWithBadIndexesOrARepeatedIngredientAreRefusedNamingTheRecipe) {
  // Two items are enough to tell the faults apart: index 0 is grass, 1 is dirt, and 2 is the first
  // index past the end.
  const std::string catalogue = R"({"blocks": [{"name": "grass"}, {"name": "dirt"}], "items": [
      {"name": "grassItem", "item": {"itemName": "grass", "itemIndex": 0}},
      {"name": "dirtItem", "item": {"itemName": "dirt", "itemIndex": 1}}]})";
  // The furnace recipe is always the same good one and only the crafting recipe varies, so a
  // correct message has to say crafting[0] and must not blame the other list.
  auto recipe = [](const std::string& create, const std::string& requires_) {
    return R"({"furnace": [{"create": {"name": "grass", "size": 1, "index": 0},
                            "requires": [{"name": "dirt", "value": 1, "index": 1}]}],
               "crafting": [{"create": )" +
           create + R"(, "requires": [)" + requires_ + "]}]}";
  };
  const std::string grass = R"({"name": "grass", "size": 1, "index": 0})";
  const std::string dirt = R"({"name": "dirt", "value": 2, "index": 1})";
  // An index can be wrong in two ways, and the messages differ. With two items, -1, 2 and 9 are
  // outside the list, while 0 or 1 beside the wrong name is a real item, so the message gives both
  // names. The repeated ingredient has a correct index both times and is refused only for being
  // listed twice.
  const struct {
    const char* what;
    std::string recipes;
    std::string expected;  // empty: accepted
  } cases[] = {
      {"good", recipe(grass, dirt), ""},
      {"product index past the items", recipe(R"({"name": "grass", "size": 1, "index": 2})", dirt),
       "recipes.json: crafting[0] (grass): create.index: 2 is not an item"},
      {"negative product index", recipe(R"({"name": "grass", "size": 1, "index": -1})", dirt),
       "crafting[0] (grass): create.index: -1 is not an item"},
      {"product index of another item", recipe(R"({"name": "grass", "size": 1, "index": 1})", dirt),
       R"(crafting[0] (grass): create.index: 1 is the item "dirt", must be "grass")"},
      {"ingredient index of another item",
       recipe(grass, R"({"name": "dirt", "value": 2, "index": 0})"),
       R"(crafting[0] (grass): requires[0].index: 0 is the item "grass", must be "dirt")"},
      {"ingredient of no item at all", recipe(grass, R"({"name": "gold", "value": 2, "index": 9})"),
       "crafting[0] (grass): requires[0].index: 9 is not an item"},
      {"ingredient listed twice", recipe(grass, dirt + ", " + dirt),
       R"(crafting[0] (grass): requires[1].name: "dirt" is already listed as requires[0])"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::string error;
    const auto content = ParseContent(catalogue, k.recipes, &error);
    // Parsing must succeed even for the faulty rows: wrong indexes and repeated ingredients are
    // left to CheckRecipes, which needs the parsed content to compare them.
    ASSERT_TRUE(content.has_value()) << error;
    const std::string message = CheckRecipes(*content);
    // The accepted case needs a comparison of its own, because searching for an empty string
    // succeeds in any message and would hide an unexpected refusal.
    if (k.expected.empty()) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_NE(message.find(k.expected), std::string::npos) << message;
    }
  }
  // The shipped recipes must pass the same check as the small examples.
  EXPECT_EQ(CheckRecipes(RealContent()), "");
}

// The catalogue must hold every kind the game names at its save code: moving, renaming or dropping
// an entry is refused with a message naming it, so a reordered file can never change a rule.
TEST(Content, TheCatalogueMustMatchTheKindsTheGameNames) {
  // The shipped catalogue is read as plain JSON, since the cases below edit its entries before any
  // parsing into templates takes place.
  std::ifstream in(std::string(BLOCKYARD_CONTENT_DIR) + "/catalogue.json");
  const nlohmann::json real = nlohmann::json::parse(in);
  // Empty recipe lists keep the recipes out of it: renaming an item cannot then be refused because
  // some recipe mentions the old name.
  const std::string recipes = R"({"crafting": [], "furnace": []})";
  // Turns the edited JSON back into text and sends it through ParseContent, as a file would be,
  // before asking CheckKinds. If parsing itself fails, the parse error is returned so that the
  // caller can still print something useful.
  auto check = [&](const nlohmann::json& catalogue) {
    std::string error;
    const auto content = ParseContent(catalogue.dump(), recipes, &error);
    EXPECT_TRUE(content.has_value()) << error;
    return content ? CheckKinds(*content) : error;
  };
  // The unedited file has to pass, or the refusals below would say nothing about the edits.
  EXPECT_EQ(check(real), "");

  // The edit is a plain function pointer, which works because none of the lambdas below captures
  // anything.
  struct Case {
    const char* what;
    void (*change)(nlohmann::json&);
    const char* expected;
  };
  // The item rows change names only, because an item moved to another place no longer matches its
  // itemIndex and is already refused by ParseContent. Blocks have no such number, so swapping 5
  // and 6 parses and is noticed only by CheckKinds, which finds "stone" where "breadNULL" belongs.
  const Case cases[] = {
      {"two blocks swapped", [](nlohmann::json& c) { std::swap(c["blocks"][5], c["blocks"][6]); },
       R"(blocks[5].name: is "stone", must be "breadNULL" (kind Bread, save code 5))"},
      {"a block moved to the end",
       [](nlohmann::json& c) {
         // The copy is appended before the original is erased, as index 37 would mean the door
         // afterwards. The count stays at 61, so the message has to come from the names: the door
         // slides from 38 to 37 and stands where wheat is expected.
         c["blocks"].push_back(c["blocks"][37]);
         c["blocks"].erase(37);
       },
       R"(blocks[37].name: is "door", must be "wheat" (kind Wheat, save code 37))"},
      {"an item renamed", [](nlohmann::json& c) { c["items"][54]["item"]["itemName"] = "egg2"; },
       R"(items[54].item.itemName: is "egg2", must be "egg" (kind Egg)"},
      {"an item template renamed", [](nlohmann::json& c) { c["items"][0]["name"] = "turf"; },
       R"(items[0].name: is "turf", must be "grassItem")"},
      {"the last block missing", [](nlohmann::json& c) { c["blocks"].erase(60); },
       R"(blocks[60]: is "missing", must be "piston" (kind Piston, save code 60))"},
      {"a block too many", [](nlohmann::json& c) { c["blocks"].push_back(c["blocks"][0]); },
       "blocks has 62"},
      {"the chicken renamed", [](nlohmann::json& c) { c["animals"][0]["name"] = "hen"; },
       R"(animals[0].name: must be "chicken")"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case edits its own copy, so the changes do not add up.
    nlohmann::json changed = real;
    k.change(changed);
    // The second call runs only when the expectation fails, to print the message that was actually
    // given.
    EXPECT_NE(check(changed).find(k.expected), std::string::npos) << check(changed);
  }
}

// Every sound the game plays must have its recipe, and every UI object the scenes place its entry
// in the layout: a missing one is refused with a message naming it, never an object at the
// origin or a silent clip.
TEST(Content, EverySoundTheGamePlaysAndEveryPlacedObjectMustBeThere) {
  // Reads a shipped file as editable JSON. Parsing throws when the file is absent or malformed,
  // which ends the test.
  auto read = [](const char* file) {
    std::ifstream in(std::string(BLOCKYARD_CONTENT_DIR) + "/" + file);
    return nlohmann::json::parse(in);
  };
  const nlohmann::json sounds = read("sounds.json"), layout = read("layout.json");
  // The catalogue and recipes are empty because only sounds and layout matter here. Sounds are
  // checked first and the layout only when none is missing, so each row below removes something
  // from one of the two and leaves the other whole.
  auto check = [](const nlohmann::json& s, const nlohmann::json& l) {
    std::string error;
    const auto content =
        ParseContent(R"({"blocks": [], "items": []})", "{}", &error, "{}", s.dump(), l.dump());
    EXPECT_TRUE(content.has_value()) << error;
    if (!content) return error;
    const std::string missingSound = CheckSounds(*content);
    return missingSound.empty() ? CheckLayout(*content) : missingSound;
  };
  EXPECT_EQ(check(sounds, layout), "");

  // Builds the list anew without the named sound and keeps the others in order. A name that is not
  // in the list returns an unchanged copy, so a misspelt row fails by drawing no complaint.
  auto without = [](const nlohmann::json& s, const char* name) {
    nlohmann::json out = s;
    out["sounds"] = nlohmann::json::array();
    for (const auto& r : s["sounds"])
      if (r["name"] != name) out["sounds"].push_back(r);
    return out;
  };
  // The three sounds are used in different places, by the controller, the camera and the figure,
  // so one row each shows that all three are covered by the check.
  const struct {
    const char* what;
    nlohmann::json sounds, layout;
    const char* expected;
  } cases[] = {
      {"a sound of the controller's list", without(sounds, "hurt2"), layout,
       R"(sounds.json: no sound named "hurt2" (the game plays it))"},
      {"the game-end sound of the camera", without(sounds, "gameEnd"), layout,
       R"(sounds.json: no sound named "gameEnd")"},
      {"the figure's footsteps", without(sounds, "footstep"), layout,
       R"(sounds.json: no sound named "footstep")"},
      {"a menu entry", sounds,
       [&] {
         // Works on a copy inside a lambda called on the spot, so the shared layout stays whole
         // for the other rows.
         nlohmann::json l = layout;
         l["Menu"].erase("LoadingLogo");
         return l;
       }(),
       "layout.json: Menu.LoadingLogo: missing"},
      {"a grid of the level", sounds,
       [&] {
         nlohmann::json l = layout;
         l["Level"].erase("ChestSlots");
         return l;
       }(),
       "layout.json: Level.ChestSlots: missing"},
      {"the whole level", sounds,
       [&] {
         nlohmann::json l = layout;
         // A scene left out altogether still parses. It is reported through an entry it should
         // have contained, here DayText, in the same form as a single missing object.
         l.erase("Level");
         return l;
       }(),
       "layout.json: Level.DayText: missing"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // An empty result also fails here, since the expected text cannot be found in it.
    EXPECT_NE(check(k.sounds, k.layout).find(k.expected), std::string::npos)
        << check(k.sounds, k.layout);
  }
}

}  // namespace
