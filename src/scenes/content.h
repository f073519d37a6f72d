#pragma once
// The game's content files, read into plain data: the catalogue of kinds with their block and item
// templates, the creature templates, the crafting and furnace recipes, the sound recipes and the
// UI layout. Scene builders turn this data into template objects, clips and panels; the program
// itself holds no kind, sprite, recipe, sound or panel geometry.
//
// content/catalogue.json:
//   { "blocks":  [TEMPLATE, ...],   child i of the block templates is the kind of item index i
//     "items":   [TEMPLATE, ...],   child i of the item templates, same index
//     "animals": [TEMPLATE, ...] }
// TEMPLATE: { "name": "dirt", "sprite": "dirt", "tag": "block", "layer": 0, "z": 0,
//             "tint": [r, g, b, a], "size": [w, h] (drawn size in world units, optional),
//             "collider": { "shape": "box"|"circle", "size": [w, h] | "radius": r,
//                           "offset": [x, y], "trigger": false },
//             "sensor": { "size": [w, h], "offset": [x, y] }  a second collider, a trigger box,
//             "body": { "type": "dynamic"|"kinematic"|"static", "gravityScale": 1,
//                       "fixedRotation": true, "mass": 1 },
//             "item": { "itemName": "dirt", "itemIndex": 1 },
//             "components": [ { "type": "Chest", ...fields } ],
//             "children": [TEMPLATE, ...] }
//   "sprites": { "door0": { "pivot": [0.5, 0.25], "pixelsPerUnit": 10 }, ... }
//              how art whose image does not centre on its object sits: the point of the image on
//              the object's position (fractions from its bottom-left corner) and its pixels per
//              world unit; both optional.
// content/animations.json:
//   { "stickFigure": { "default": "stay", "clips": [CLIP, ...] }, ... }   one entry per animator
// CLIP: { "name": "run", "loop": true, "next": "", "length": 0.5,
//         "tracks": [ { "path": "0/1", "property": "rotation", "keys": [[t, v], ...] } ] }
//         (properties: posX, posY, rotation, scaleX, scaleY, alpha; keys in time order)
// content/recipes.json:
//   { "crafting": [RECIPE, ...], "furnace": [RECIPE, ...] }
// RECIPE: { "create": { "name": "wood2", "size": 4, "index": 3 },
//           "requires": [ { "name": "wood", "value": 1, "index": 2 }, ... ] }
// content/sounds.json:
//   { "sounds": [SOUND, ...] }
// SOUND: a sound recipe as platform/audio/sound_synth.h reads it, with its "name" (required and
//        unique): { "name": "click", "volume": 0.6, "seed": 23, "layers": [...], "notes": [...] }
//        Every sound the game plays (core/sounds.h) must be there; others are loaded unplayed.
// content/layout.json: the geometry of the scenes' UI objects, as scenes/ui_layout.h describes.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/sound_synth.h"
#include "platform/objects/math_types.h"
#include "platform/ui/animator.h"
#include "scenes/ui_layout.h"

struct ColliderDef {
  std::string shape = "box";  // "box" or "circle"
  Vec2 size{1.6f, 1.6f};
  float radius = 0.5f;
  Vec2 offset;
  bool trigger = false;
};

struct BodyDef {
  std::string type = "dynamic";
  float gravityScale = 1;
  bool fixedRotation = true;
  float mass = 1;
};

struct ItemDef {
  std::string itemName;
  int32_t itemIndex = 0;
};

// clang-tidy 14 takes the implicit move of a std::string and a json for one that may throw.
struct ComponentDef {  // NOLINT(bugprone-exception-escape)
  std::string type;
  nlohmann::json fields;  // the whole entry, for the component's own reader
};

struct TemplateDef {
  std::string name;
  std::string sprite;  // empty: no sprite
  std::string tag;
  int layer = 0;
  float z = 0;
  Color tint;
  std::optional<Vec2> size;
  std::optional<ColliderDef> collider;
  std::optional<ColliderDef> sensor;  // a second collider: always a trigger box
  std::optional<BodyDef> body;
  std::optional<ItemDef> item;
  std::vector<ComponentDef> components;
  std::vector<TemplateDef> children;
};

struct Ingredient {
  std::string name;
  int32_t value = 0;
  int32_t index = 0;
};

struct RecipeDef {
  std::string createName;
  int32_t createSize = 1;
  int32_t createIndex = 0;
  std::vector<Ingredient> requires_;
};

struct SpriteShape {
  std::optional<Vec2> pivot;
  std::optional<float> pixelsPerUnit;
};

struct AnimatorDef {
  std::string defaultClip;
  std::vector<AnimationClip> clips;
};

struct Content {
  std::vector<TemplateDef> blocks;
  std::vector<TemplateDef> items;
  std::vector<TemplateDef> animals;
  std::map<std::string, SpriteShape> sprites;
  std::map<std::string, AnimatorDef> animations;
  std::vector<RecipeDef> crafting;
  std::vector<RecipeDef> furnace;
  std::vector<SoundRecipe> sounds;
  UiLayout layout;
};

// Reads catalogue.json, recipes.json, animations.json, sounds.json and layout.json from the folder.
// On a missing or malformed file, returns nullopt and sets *error to a message naming the file and
// the entry ("catalogue.json: blocks[3].collider.size: expected two numbers").
std::optional<Content> LoadContent(const std::string& folder, std::string* error);
// Whether the catalogue holds every kind the game names (core/kinds.h) at its save code: block i
// and item i are kind i, with its names, and the creature is the chicken. Empty when it does,
// else a message naming the first entry that differs.
std::string CheckKinds(const Content& content);
// Whether every recipe names its product and ingredients by item index and inventory name alike,
// and lists each ingredient once. Empty when so, else a message naming the recipe and the entry.
std::string CheckRecipes(const Content& content);
// Whether every sound the game plays (core/sounds.h) has its recipe. Empty when so, else a message
// naming the first one missing.
std::string CheckSounds(const Content& content);
// Whether the layout has an entry for every UI object the scenes place (scenes/ui_layout.h).
// Empty when so, else a message naming the first one missing.
std::string CheckLayout(const Content& content);
// The same from texts (tests).
std::optional<Content> ParseContent(const std::string& catalogueJson,
                                    const std::string& recipesJson, std::string* error,
                                    const std::string& animationsJson = "{}",
                                    const std::string& soundsJson = R"({"sounds": []})",
                                    const std::string& layoutJson = "{}");
