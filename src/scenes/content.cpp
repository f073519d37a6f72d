/*
 * Turns the five JSON files of the content folder into one Content value and compares that value
 * with the names built into the game. LoadContent reads the texts and hands them to ParseContent,
 * which parses them and then runs one Reader per file; a Reader stops at its first problem and
 * names the path to it. The Check functions take a finished Content, return an empty string when
 * they find nothing, and are not called by the loaders, so a caller that wants those guarantees
 * runs them itself.
 */
#include "scenes/content.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <sstream>

#include "core/kinds.h"
#include "core/sounds.h"

namespace {

using nlohmann::json;

// Reading with a path for messages; the first problem is kept and stops the load.
// A JSON number as a float, or none when it is no number or lies outside the float range.
std::optional<float> AsFloat(const json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // The comparison is written negated so that NaN, for which it is false, is refused along with
  // infinity. A value such as 1e39 fits a double but not a float and also ends here.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
}

// One Reader serves one file. Its methods return false on failure, so calls can be chained with ||
// and the caller can stop at once. An optional key that is absent leaves the output untouched, so
// the default in the definition struct stands. After a failure the output may be half filled and
// must be dropped, as ParseContent does.
struct Reader {
  std::string file;
  std::string error;

  // Returns false so that a caller can report and leave in one statement. The message is built
  // from file, path and problem, for example "catalogue.json: blocks[2].collider.shape: box or
  // circle".
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = file + ": " + where + ": " + what;
    return false;
  }
  bool String(const json& j, const std::string& key, std::string& out, const std::string& where,
              bool required) {
    // The contains test has to come first: on a const json, operator[] with a missing key is
    // undefined behaviour rather than an error.
    if (!j.contains(key)) return required ? Fail(where + "." + key, "missing") : true;
    if (!j[key].is_string()) return Fail(where + "." + key, "expected text");
    out = j[key].get<std::string>();
    return true;
  }
  bool Number(const json& j, const std::string& key, float& out, const std::string& where) {
    if (!j.contains(key)) return true;
    const auto v = AsFloat(j[key]);
    if (!v) return Fail(where + "." + key, "expected a number within the float range");
    out = *v;
    return true;
  }
  bool Int(const json& j, const std::string& key, int32_t& out, const std::string& where,
           bool required) {
    if (!j.contains(key)) return required ? Fail(where + "." + key, "missing") : true;
    const json& v = j[key];
    // The test looks at how the number is written: 3 is an integer, while 3.0 is stored as a
    // floating-point number and refused.
    if (!v.is_number_integer()) return Fail(where + "." + key, "expected a whole number");
    // Large unsigned values must be caught before the conversion to int64_t. 18446744073709551615
    // would turn into -1 there and pass the range test below.
    if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{INT32_MAX}) {
      return Fail(where + "." + key, "out of range");
    }
    const auto wide = v.get<int64_t>();
    if (wide < INT32_MIN || wide > INT32_MAX) return Fail(where + "." + key, "out of range");
    out = static_cast<int32_t>(wide);
    return true;
  }
  bool Bool(const json& j, const std::string& key, bool& out, const std::string& where) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return Fail(where + "." + key, "expected true or false");
    out = j[key].get<bool>();
    return true;
  }
  bool Pair(const json& j, const std::string& key, Vec2& out, const std::string& where) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    // Both elements are tested here, so the optionals dereferenced below hold a value. The output
    // is written only when the whole pair is good.
    if (!v.is_array() || v.size() != 2 || !AsFloat(v[0]) || !AsFloat(v[1])) {
      return Fail(where + "." + key, "expected two numbers");
    }
    out = {*AsFloat(v[0]), *AsFloat(v[1])};
    return true;
  }

  // Reads a collider shape, for both the solid collider and the sensor of a template. The limits
  // are tested on the final values, so defaults that were not overridden go through them too.
  bool Collider(const json& j, const std::string& where, ColliderDef& c) {
    if (!j.is_object()) return Fail(where, "expected an object");
    if (!String(j, "shape", c.shape, where, false)) return false;
    if (c.shape != "box" && c.shape != "circle") return Fail(where + ".shape", "box or circle");
    if (!Pair(j, "size", c.size, where) || !Number(j, "radius", c.radius, where) ||
        !Pair(j, "offset", c.offset, where) || !Bool(j, "trigger", c.trigger, where)) {
      return false;
    }
    // Size and radius are both tested whatever the shape, so a circle with a size of [0, 1] is
    // refused even though its radius is fine.
    if (c.size.x <= 0 || c.size.y <= 0 || c.radius <= 0)
      return Fail(where, "sizes must be positive");
    return true;
  }

  // A missing field keeps the BodyDef default. The type is compared with the three accepted words
  // after reading, so a misspelt one stops the load here.
  bool Body(const json& j, const std::string& where, BodyDef& b) {
    if (!j.is_object()) return Fail(where, "expected an object");
    if (!String(j, "type", b.type, where, false)) return false;
    if (b.type != "dynamic" && b.type != "kinematic" && b.type != "static") {
      return Fail(where + ".type", "dynamic, kinematic or static");
    }
    return Number(j, "gravityScale", b.gravityScale, where) &&
           Bool(j, "fixedRotation", b.fixedRotation, where) && Number(j, "mass", b.mass, where);
  }

  // Reads one template and, through its children, a whole tree of them: the method calls itself
  // with a longer path, so a fault deep down is named like "blocks[0].children[1].layer". Only the
  // name is required; the other parts are filled when their key is present.
  bool Template(const json& j, const std::string& where, TemplateDef& t) {
    if (!j.is_object()) return Fail(where, "expected an object");
    if (!String(j, "name", t.name, where, true)) return false;
    if (t.name.empty()) return Fail(where + ".name", "must not be empty");
    if (!String(j, "sprite", t.sprite, where, false) || !String(j, "tag", t.tag, where, false) ||
        !Int(j, "layer", t.layer, where, false) || !Number(j, "z", t.z, where)) {
      return false;
    }
    // A layer serves as a bit number in a physics mask, as in 1 << kinds::kCreatureLayer, and an
    // int has 32 bits to shift into.
    if (t.layer < 0 || t.layer > 31) return Fail(where + ".layer", "must be 0 to 31");
    if (j.contains("tint")) {
      const json& v = j["tint"];
      if (!v.is_array() || v.size() != 4) return Fail(where + ".tint", "expected [r, g, b, a]");
      // The channels are gathered locally first, so the tint changes only once four good numbers
      // have been read.
      float c[4];
      for (int i = 0; i < 4; ++i) {
        const auto channel = AsFloat(v[i]);
        if (!channel) return Fail(where + ".tint", "expected [r, g, b, a]");
        c[i] = *channel;
      }
      t.tint = {c[0], c[1], c[2], c[3]};
    }
    if (j.contains("size")) {
      Vec2 s;
      if (!Pair(j, "size", s, where)) return false;
      t.size = s;
    }
    // An explicit null counts as no collider, the same as a missing key. An empty object is
    // different: it creates a collider that starts from the defaults.
    if (j.contains("collider") && !j["collider"].is_null()) {
      t.collider.emplace();
      if (!Collider(j["collider"], where + ".collider", *t.collider)) return false;
    }
    // A sensor goes through the same reader as a collider and is then narrowed: a circle is
    // refused, and trigger is set to true even if the entry says false.
    if (j.contains("sensor") && !j["sensor"].is_null()) {
      t.sensor.emplace();
      if (!Collider(j["sensor"], where + ".sensor", *t.sensor)) return false;
      if (t.sensor->shape != "box") return Fail(where + ".sensor.shape", "a sensor is a box");
      t.sensor->trigger = true;
    }
    if (j.contains("body") && !j["body"].is_null()) {
      t.body.emplace();
      if (!Body(j["body"], where + ".body", *t.body)) return false;
    }
    // Unlike collider, sensor and body, a null item is an error: leave the key out for a template
    // that is no item. Once there is an item, both its name and its index are required.
    if (j.contains("item")) {
      t.item.emplace();
      const std::string w = where + ".item";
      if (!j["item"].is_object()) return Fail(w, "expected an object");
      if (!String(j["item"], "itemName", t.item->itemName, w, true) ||
          !Int(j["item"], "itemIndex", t.item->itemIndex, w, true)) {
        return false;
      }
    }
    if (j.contains("components")) {
      const json& list = j["components"];
      if (!list.is_array()) return Fail(where + ".components", "expected a list");
      for (size_t i = 0; i < list.size(); ++i) {
        const std::string w = where + ".components[" + std::to_string(i) + "]";
        ComponentDef c;
        if (!list[i].is_object()) return Fail(w, "expected an object");
        if (!String(list[i], "type", c.type, w, true)) return false;
        // Only the type is read here. The whole entry, type included, is kept as JSON, so a wrong
        // value in another field is not noticed by this reader.
        c.fields = list[i];
        t.components.push_back(std::move(c));
      }
    }
    if (j.contains("children")) {
      const json& list = j["children"];
      if (!list.is_array()) return Fail(where + ".children", "expected a list");
      for (size_t i = 0; i < list.size(); ++i) {
        TemplateDef child;
        // The child is read into a local and moved in afterwards, so the children keep the order
        // of the list.
        if (!Template(list[i], where + ".children[" + std::to_string(i) + "]", child)) return false;
        t.children.push_back(std::move(child));
      }
    }
    return true;
  }

  // Appends the templates in file order. That order matters: ParseContent, CheckKinds and
  // CheckRecipes address the entries by their place in the list. A missing list that is not
  // required leaves the vector empty.
  bool Templates(const json& root, const std::string& key, std::vector<TemplateDef>& out,
                 bool required) {
    if (!root.contains(key)) return required ? Fail(key, "missing") : true;
    const json& list = root[key];
    if (!list.is_array()) return Fail(key, "expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      TemplateDef t;
      if (!Template(list[i], key + "[" + std::to_string(i) + "]", t)) return false;
      out.push_back(std::move(t));
    }
    return true;
  }

  // Fills the map by sprite name. The section and both fields of an entry are optional, and an
  // entry giving neither still gets a place in the map with a default SpriteShape.
  bool SpriteShapes(const json& root, std::map<std::string, SpriteShape>& out) {
    if (!root.contains("sprites")) return true;
    const json& map = root["sprites"];
    if (!map.is_object()) return Fail("sprites", "expected an object");
    for (const auto& [name, j] : map.items()) {
      const std::string where = "sprites." + name;
      if (!j.is_object()) return Fail(where, "expected an object");
      SpriteShape shape;
      if (j.contains("pivot")) {
        Vec2 p;
        if (!Pair(j, "pivot", p, where)) return false;
        shape.pivot = p;
      }
      if (j.contains("pixelsPerUnit")) {
        // The starting 0 does not survive a successful read, since the key is known to be present.
        // A 0 or a negative number in the file is refused.
        float ppu = 0;
        if (!Number(j, "pixelsPerUnit", ppu, where)) return false;
        if (!(ppu > 0)) return Fail(where + ".pixelsPerUnit", "must be positive");
        shape.pixelsPerUnit = ppu;
      }
      out[name] = shape;
    }
    return true;
  }

  // Here the keys at the top of the file are the animator names themselves, so there is no
  // enclosing section. Each level down, from clips to tracks to keys, is built in a local and
  // moved into its parent only when complete.
  bool Animations(const json& root, std::map<std::string, AnimatorDef>& out) {
    for (const auto& [name, a] : root.items()) {
      const std::string where = name;
      if (!a.is_object()) return Fail(where, "expected an object");
      AnimatorDef def;
      if (!String(a, "default", def.defaultClip, where, false)) return false;
      // The list must be there but may be empty; the same holds for a clip's tracks. Only a
      // track's keys must have at least one entry.
      if (!a.contains("clips") || !a["clips"].is_array())
        return Fail(where + ".clips", "expected a list");
      for (size_t i = 0; i < a["clips"].size(); ++i) {
        const json& c = a["clips"][i];
        const std::string w = where + ".clips[" + std::to_string(i) + "]";
        if (!c.is_object()) return Fail(w, "expected an object");
        AnimationClip clip;
        if (!String(c, "name", clip.name, w, true) || !String(c, "next", clip.next, w, false) ||
            !Number(c, "length", clip.length, w)) {
          return false;
        }
        if (c.contains("loop")) {
          if (!c["loop"].is_boolean()) return Fail(w + ".loop", "expected true or false");
          clip.loop = c["loop"].get<bool>();
        }
        if (!c.contains("tracks") || !c["tracks"].is_array())
          return Fail(w + ".tracks", "expected a list");
        for (size_t k = 0; k < c["tracks"].size(); ++k) {
          const json& t = c["tracks"][k];
          const std::string tw = w + ".tracks[" + std::to_string(k) + "]";
          if (!t.is_object()) return Fail(tw, "expected an object");
          AnimationTrack track;
          std::string property;
          if (!String(t, "path", track.path, tw, true) ||
              !String(t, "property", property, tw, true)) {
            return false;
          }
          // The property name is turned into its enum value at load time, so a misspelt one is
          // reported with its path instead of going unnoticed until the animation runs.
          const auto p = AnimPropertyFromName(property);
          if (!p) return Fail(tw + ".property", "unknown property '" + property + "'");
          track.property = *p;
          if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) {
            return Fail(tw + ".keys", "expected a non-empty list of [time, value]");
          }
          for (const json& key : t["keys"]) {
            if (!key.is_array() || key.size() != 2 || !AsFloat(key[0]) || !AsFloat(key[1])) {
              return Fail(tw + ".keys", "expected [time, value] pairs");
            }
            const Keyframe f{*AsFloat(key[0]), *AsFloat(key[1])};
            // Keys must already be in time order, as nothing sorts them. Equal times are allowed:
            // 0, 1, 1 passes, while 0, 1, 0.5 fails at the third key.
            if (!track.keys.empty() && f.time < track.keys.back().time) {
              return Fail(tw + ".keys", "times must not go back");
            }
            track.keys.push_back(f);
          }
          clip.tracks.push_back(std::move(track));
        }
        def.clips.push_back(std::move(clip));
      }
      out[name] = std::move(def);
    }
    return true;
  }

  // Serves both the crafting and the furnace list; a missing one simply means no recipes of that
  // sort. Names and indices are only read here, and CheckRecipes later tests whether they agree
  // with the catalogue.
  bool Recipes(const json& root, const std::string& key, std::vector<RecipeDef>& out) {
    if (!root.contains(key)) return true;
    const json& list = root[key];
    if (!list.is_array()) return Fail(key, "expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string where = key + "[" + std::to_string(i) + "]";
      const json& r = list[i];
      RecipeDef def;
      if (!r.is_object() || !r.contains("create") || !r["create"].is_object()) {
        return Fail(where + ".create", "expected an object");
      }
      const json& c = r["create"];
      if (!String(c, "name", def.createName, where + ".create", true) ||
          !Int(c, "size", def.createSize, where + ".create", true) ||
          !Int(c, "index", def.createIndex, where + ".create", true)) {
        return false;
      }
      // Together with the same lower limit on an ingredient's value and the non-empty requires
      // list, this makes each recipe yield something and cost something.
      if (def.createSize < 1) return Fail(where + ".create.size", "must be at least 1");
      if (!r.contains("requires") || !r["requires"].is_array() || r["requires"].empty()) {
        return Fail(where + ".requires", "expected a non-empty list");
      }
      for (size_t k = 0; k < r["requires"].size(); ++k) {
        const std::string w = where + ".requires[" + std::to_string(k) + "]";
        const json& q = r["requires"][k];
        Ingredient ing;
        if (!q.is_object()) return Fail(w, "expected an object");
        if (!String(q, "name", ing.name, w, true) || !Int(q, "value", ing.value, w, true) ||
            !Int(q, "index", ing.index, w, true)) {
          return false;
        }
        if (ing.value < 1) return Fail(w + ".value", "must be at least 1");
        def.requires_.push_back(std::move(ing));
      }
      out.push_back(std::move(def));
    }
    return true;
  }

  // Each recipe is read by the synthesiser's own parser, which names the faulty field.
  bool Sounds(const json& root, std::vector<SoundRecipe>& out) {
    for (const auto& [key, value] : root.items()) {
      // The loop needs only the key; the cast marks the value as used and keeps the compiler from
      // warning about it.
      static_cast<void>(value);
      if (key != "sounds") return Fail(key, "unknown field");
    }
    if (!root.contains("sounds")) return Fail("sounds", "missing");
    const json& list = root["sounds"];
    if (!list.is_array()) return Fail("sounds", "expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string where = "sounds[" + std::to_string(i) + "]";
      const json& entry = list[i];
      if (!entry.is_object()) return Fail(where, "expected an object");
      std::string name;
      if (!String(entry, "name", name, where, true)) return false;
      if (name.empty()) return Fail(where + ".name", "must not be empty");
      // Each accepted entry adds one recipe to out, so k is also the place of the earlier sound in
      // the file and can be quoted in the message. Names have to be unique because CheckSounds
      // finds recipes by name.
      for (size_t k = 0; k < out.size(); ++k) {
        if (out[k].name == name) {
          return Fail(where + ".name",
                      "\"" + name + "\" is already sounds[" + std::to_string(k) + "]");
        }
      }
      std::string problem;
      auto recipe = ParseSoundRecipe(entry, &problem);
      // The parser reports only the problem within the entry; the place and the sound's name are
      // put in front of it here.
      if (!recipe) return Fail(where + " (" + name + ")", problem);
      out.push_back(std::move(*recipe));
    }
    return true;
  }

  // Pair accepts a missing key and leaves the output alone, so required pairs need this test ahead
  // of it.
  bool RequiredPair(const json& j, const std::string& key, Vec2& out, const std::string& where) {
    if (!j.contains(key)) return Fail(where + "." + key, "missing");
    return Pair(j, key, out, where);
  }

  // Reads where one UI object sits. Field names are checked first, so a misspelt or misplaced key
  // stops the load instead of quietly leaving a default. The kind decides which fields are allowed
  // and which are required: a text needs fontSize, a grid needs pitch and columns.
  bool Place(const json& j, const std::string& where, UiKind kind, UiPlace& p) {
    if (!j.is_object()) return Fail(where, "expected an object");
    for (const auto& [key, value] : j.items()) {
      static_cast<void>(value);
      const std::string at = where + "." + key;
      if (key == "fontSize") {
        if (kind != UiKind::Text) return Fail(at, "only a text has a font size");
      } else if (key == "pitch" || key == "columns") {
        if (kind != UiKind::Grid) return Fail(at, "only a grid has a pitch and columns");
      } else if (key != "anchor" && key != "anchorMin" && key != "anchorMax" && key != "offset" &&
                 key != "size" && key != "pivot" && key != "rotation" && key != "narrow") {
        return Fail(at, "unknown field");
      }
    }
    // A single anchor is short for equal minimum and maximum: [0.5, 1] sets both to that point.
    // Otherwise both ends are required, so giving anchorMin alone is reported as a missing
    // anchorMax.
    if (j.contains("anchor")) {
      if (j.contains("anchorMin") || j.contains("anchorMax")) {
        return Fail(where + ".anchor", "give either anchor or anchorMin and anchorMax");
      }
      if (!Pair(j, "anchor", p.anchorMin, where)) return false;
      p.anchorMax = p.anchorMin;
    } else if (!j.contains("anchorMin") && !j.contains("anchorMax")) {
      return Fail(where + ".anchor", "missing");
    } else if (!RequiredPair(j, "anchorMin", p.anchorMin, where) ||
               !RequiredPair(j, "anchorMax", p.anchorMax, where)) {
      return false;
    }
    if (!RequiredPair(j, "offset", p.offset, where) || !RequiredPair(j, "size", p.size, where) ||
        !Pair(j, "pivot", p.pivot, where)) {
      return false;
    }
    // This limit holds whatever the anchors are; only a narrow placement may go below zero, and
    // then only between spread anchors.
    if (p.size.x < 0 || p.size.y < 0) return Fail(where + ".size", "must not be negative");
    if (j.contains("rotation")) {
      float degrees = 0;
      if (!Number(j, "rotation", degrees, where)) return false;
      p.rotation = degrees;
    }
    if (kind == UiKind::Text) {
      if (!Int(j, "fontSize", p.fontSize, where, true)) return false;
      if (p.fontSize < 1 || p.fontSize > 512) return Fail(where + ".fontSize", "must be 1 to 512");
    }
    if (kind == UiKind::Grid) {
      if (!RequiredPair(j, "pitch", p.pitch, where) || !Int(j, "columns", p.columns, where, true)) {
        return false;
      }
      if (p.columns < 1) return Fail(where + ".columns", "must be at least 1");
    }
    // Must stay last: Narrow copies the fields of p as its starting values, so they have to be
    // read and checked by now.
    if (j.contains("narrow")) return Narrow(j["narrow"], where + ".narrow", kind, p);
    return true;
  }

  // The narrow placement: the entry's, with the fields given here in its place.
  bool Narrow(const json& j, const std::string& where, UiKind kind, UiPlace& p) {
    // A narrow entry may not set rotation or fontSize, since UiNarrowPlace is given no such
    // values, and it cannot hold another narrow.
    if (!j.is_object()) return Fail(where, "expected an object");
    for (const auto& [key, value] : j.items()) {
      static_cast<void>(value);
      const std::string at = where + "." + key;
      if (key == "pitch" || key == "columns") {
        if (kind != UiKind::Grid) return Fail(at, "only a grid has a pitch and columns");
      } else if (key != "anchor" && key != "anchorMin" && key != "anchorMax" && key != "offset" &&
                 key != "size" && key != "pivot") {
        return Fail(at, "not a field of a narrow placement");
      }
    }
    // The values are given by position, so they must follow the field order of UiNarrowPlace.
    // Swapping two members of the same type there, such as offset and size, would still compile
    // and mix them up here.
    UiNarrowPlace n{p.anchorMin, p.anchorMax, p.offset, p.size, p.pivot, p.pitch, p.columns};
    if (j.contains("anchor")) {
      if (j.contains("anchorMin") || j.contains("anchorMax")) {
        return Fail(where + ".anchor", "give either anchor or anchorMin and anchorMax");
      }
      if (!Pair(j, "anchor", n.anchorMin, where)) return false;
      n.anchorMax = n.anchorMin;
    } else if (j.contains("anchorMin") != j.contains("anchorMax")) {
      return Fail(where + ".anchor", "give anchorMin and anchorMax together");
    } else if (!Pair(j, "anchorMin", n.anchorMin, where) ||
               !Pair(j, "anchorMax", n.anchorMax, where)) {
      return false;
    }
    if (!Pair(j, "offset", n.offset, where) || !Pair(j, "size", n.size, where) ||
        !Pair(j, "pivot", n.pivot, where) || !Pair(j, "pitch", n.pitch, where) ||
        !Int(j, "columns", n.columns, where, false)) {
      return false;
    }
    // Spread anchors may take a size below zero: the rectangle is the spread less it.
    if ((n.size.x < 0 && n.anchorMin.x == n.anchorMax.x) ||
        (n.size.y < 0 && n.anchorMin.y == n.anchorMax.y)) {
      return Fail(where + ".size", "must not be negative between equal anchors");
    }
    // This runs for other kinds too. They cannot set columns, so the value is the UiPlace default,
    // and a default below 1 would make their narrow placements fail.
    if (n.columns < 1) return Fail(where + ".columns", "must be at least 1");
    p.narrow = n;
    return true;
  }

  // Reads one scene's entries into the array that runs parallel to its name table: names[i]
  // belongs to out[i], and the shared N makes arrays of different length fail to compile. Entries
  // not in the file stay empty, which CheckLayout reports.
  template <size_t N>
  bool Section(const json& j, const std::string& scene, const UiEntryName (&names)[N],
               std::array<std::optional<UiPlace>, N>& out) {
    if (!j.is_object()) return Fail(scene, "expected an object");
    for (const auto& item : j.items()) {
      const std::string& name = item.key();  // clang 14 captures no structured binding
      const json& entry = item.value();
      const std::string where = scene + "." + name;
      const auto* known = std::find_if(std::begin(names), std::end(names),
                                       [&](const UiEntryName& n) { return n.name == name; });
      if (known == std::end(names)) return Fail(where, "no UI object of that name in " + scene);
      UiPlace place;
      place.name = known->name;
      if (!Place(entry, where, known->kind, place)) return false;
      // The distance of the found entry from the start of the table is its index, so the order of
      // entries in the file does not matter.
      out[static_cast<size_t>(known - std::begin(names))] = place;
    }
    return true;
  }

  // A scene left out of the file passes here with its places empty; only an unknown scene name is
  // an error.
  bool Layout(const json& root, UiLayout& out) {
    for (const auto& [scene, entries] : root.items()) {
      if (scene == "Menu") {
        if (!Section(entries, scene, kMenuUi, out.menu)) return false;
      } else if (scene == "Level") {
        if (!Section(entries, scene, kLevelUi, out.level)) return false;
      } else {
        return Fail(scene, "no scene of that name (Menu, Level)");
      }
    }
    return true;
  }
};

bool ParseJson(const std::string& text, const std::string& file, json& out, std::string* error) {
  try {
    out = json::parse(text);
  } catch (const json::exception& e) {  // bad syntax, and numbers too large for a double
    if (error) *error = file + ": not valid JSON (" + e.what() + ")";
    return false;
  }
  // The readers look up keys in the document or walk over them, so a list or a bare value at the
  // top is turned away before they start.
  if (!out.is_object()) {
    if (error) *error = file + ": expected an object at the top";
    return false;
  }
  return true;
}

// Fails only when the file cannot be opened. An empty file gives an empty text and true, and
// ParseJson then reports it as invalid JSON.
bool ReadText(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

std::optional<Content> ParseContent(const std::string& catalogueJson,
                                    const std::string& recipesJson, std::string* error,
                                    const std::string& animationsJson,
                                    const std::string& soundsJson, const std::string& layoutJson) {
  json catalogue, recipes, animations, sounds, layout;
  if (!ParseJson(catalogueJson, "catalogue.json", catalogue, error)) return std::nullopt;
  if (!ParseJson(recipesJson, "recipes.json", recipes, error)) return std::nullopt;
  if (!ParseJson(animationsJson, "animations.json", animations, error)) return std::nullopt;
  if (!ParseJson(soundsJson, "sounds.json", sounds, error)) return std::nullopt;
  if (!ParseJson(layoutJson, "layout.json", layout, error)) return std::nullopt;
  Content content;
  Reader cat{"catalogue.json", {}};
  if (!cat.Templates(catalogue, "blocks", content.blocks, true) ||
      !cat.Templates(catalogue, "items", content.items, true) ||
      !cat.Templates(catalogue, "animals", content.animals, false) ||
      !cat.SpriteShapes(catalogue, content.sprites)) {
    if (error) *error = cat.error;
    return std::nullopt;
  }
  // An item's index has to be its place in the list, since CheckRecipes finds items by that place:
  // items[3] with itemIndex 4 is refused. Templates without an item part are skipped here.
  for (size_t i = 0; i < content.items.size(); ++i) {
    const auto& item = content.items[i].item;
    if (item && item->itemIndex != static_cast<int32_t>(i)) {
      if (error) {
        *error = "catalogue.json: items[" + std::to_string(i) + "].item.itemIndex: is " +
                 std::to_string(item->itemIndex) + ", must equal its place " + std::to_string(i);
      }
      return std::nullopt;
    }
  }
  Reader rec{"recipes.json", {}};
  if (!rec.Recipes(recipes, "crafting", content.crafting) ||
      !rec.Recipes(recipes, "furnace", content.furnace)) {
    if (error) *error = rec.error;
    return std::nullopt;
  }
  Reader anim{"animations.json", {}};
  if (!anim.Animations(animations, content.animations)) {
    if (error) *error = anim.error;
    return std::nullopt;
  }
  Reader snd{"sounds.json", {}};
  if (!snd.Sounds(sounds, content.sounds)) {
    if (error) *error = snd.error;
    return std::nullopt;
  }
  Reader lay{"layout.json", {}};
  if (!lay.Layout(layout, content.layout)) {
    if (error) *error = lay.error;
    return std::nullopt;
  }
  return content;
}

// Compares the catalogue with the built-in table of kinds: the block, item template and item name
// at a kind's index must be the ones the table gives. The first difference is returned as a
// message.
std::string CheckKinds(const Content& content) {
  auto differs = [](const std::string& entry, std::string_view is, const kinds::Names& k,
                    std::string_view expected) {
    std::string message = "catalogue.json: ";
    message.append(entry).append(": is \"").append(is).append("\", must be \"").append(expected);
    message.append("\" (kind ").append(k.id).append(", save code ");
    message.append(std::to_string(Code(k.kind))).append(")");
    return message;
  };
  for (const kinds::Names& k : kinds::kAll) {
    const size_t i = Index(k.kind);
    const std::string at = std::string("[").append(std::to_string(i)).append("]");
    // The length is tested before indexing, so a list that is too short is reported as a missing
    // entry and not read past its end.
    if (i >= content.blocks.size()) return differs("blocks" + at, "missing", k, k.block);
    if (content.blocks[i].name != k.block) {
      return differs("blocks" + at + ".name", content.blocks[i].name, k, k.block);
    }
    if (i >= content.items.size()) return differs("items" + at, "missing", k, k.itemTemplate);
    const TemplateDef& item = content.items[i];
    if (item.name != k.itemTemplate) {
      return differs("items" + at + ".name", item.name, k, k.itemTemplate);
    }
    // A template without an item part is compared as an empty name, which lets the one test below
    // cover that case as well.
    const std::string_view itemName = item.item ? std::string_view(item.item->itemName) : "";
    if (itemName != k.item) return differs("items" + at + ".item.itemName", itemName, k, k.item);
  }
  // The loop looks only at the places the table names, so surplus entries would slip through it;
  // comparing the sizes catches them.
  if (content.blocks.size() != kinds::kCount || content.items.size() != kinds::kCount) {
    std::string message = "catalogue.json: blocks and items must list the ";
    message.append(std::to_string(kinds::kCount)).append(" kinds, no more (blocks has ");
    message.append(std::to_string(content.blocks.size())).append(", items has ");
    message.append(std::to_string(content.items.size())).append(")");
    return message;
  }
  const size_t chicken = kinds::kChickenTemplate;
  // The size test comes first and guards the access to the entry. As the animals list is optional
  // when parsing, leaving it out is reported here.
  if (content.animals.size() <= chicken || content.animals[chicken].name != kinds::kChickenName) {
    std::string message = "catalogue.json: animals[";
    message.append(std::to_string(chicken)).append("].name: must be \"");
    message.append(kinds::kChickenName).append("\"");
    return message;
  }
  return {};
}

// Checks that each index in a recipe leads to the item of the stated name, so reordering the
// catalogue without updating the recipes is noticed. Crafting is checked before the furnace, the
// created item before the ingredients, and the first problem is returned.
std::string CheckRecipes(const Content& content) {
  // The item name of template i, or none past the end (and for templates that are no item).
  auto itemName = [&](int32_t i) -> const std::string* {
    // Indices come from the file as signed numbers, and Int lets negative ones through, so both
    // ends are tested before the list is touched. The returned pointer refers into content.
    if (i < 0 || static_cast<size_t>(i) >= content.items.size()) return nullptr;
    const auto& item = content.items[static_cast<size_t>(i)].item;
    return item ? &item->itemName : nullptr;
  };
  auto checkIndex = [&](const std::string& where, int32_t index, const std::string& name) {
    const std::string* is = itemName(index);
    std::string message = where + ".index: " + std::to_string(index);
    if (!is) {
      return message + " is not an item (items run from 0 to " +
             std::to_string(content.items.size() - 1) + "), must be the item \"" + name + "\"";
    }
    if (*is != name) return message + " is the item \"" + *is + "\", must be \"" + name + "\"";
    return std::string();
  };
  // The pairs hold pointers to the lists, so neither list is copied, and the key lets one loop
  // name either of them in its messages.
  for (const auto& [list, key] :
       {std::pair{&content.crafting, "crafting"}, std::pair{&content.furnace, "furnace"}}) {
    for (size_t i = 0; i < list->size(); ++i) {
      const RecipeDef& r = (*list)[i];
      const std::string where = std::string("recipes.json: ") + key + "[" + std::to_string(i) +
                                "] (" + r.createName + "): ";
      std::string bad = checkIndex(where + "create", r.createIndex, r.createName);
      if (!bad.empty()) return bad;
      for (size_t k = 0; k < r.requires_.size(); ++k) {
        const Ingredient& ing = r.requires_[k];
        const std::string at = "requires[" + std::to_string(k) + "]";
        bad = checkIndex(where + at, ing.index, ing.name);
        if (!bad.empty()) return bad;
        // A name listed twice would be checked against the whole stack for each listing but
        // paid in turn: list it once with the sum.
        for (size_t j = 0; j < k; ++j) {
          // With 3 in the stack, listings of 2 and 3 would each pass but cost 5 together. Only
          // earlier listings are compared, so the message falls on the second one and points back
          // to the first.
          if (r.requires_[j].name == ing.name) {
            return where + at + ".name: \"" + ing.name + "\" is already listed as requires[" +
                   std::to_string(j) + "]; list it once with the whole amount";
          }
        }
      }
    }
  }
  return {};
}

// Looks for the names of the three clip tables among the recipes. The check goes one way only: a
// recipe that no table names is accepted.
std::string CheckSounds(const Content& content) {
  using Names = std::span<const std::string_view>;
  // The spans let tables of different lengths go through one loop without copying their names.
  for (const Names played : {Names(kSoundClips), Names(kSourceClips), Names(kFigureSourceClips)}) {
    for (const std::string_view name : played) {
      const bool found = std::any_of(content.sounds.begin(), content.sounds.end(),
                                     [&](const SoundRecipe& r) { return r.name == name; });
      if (!found) {
        return "sounds.json: no sound named \"" + std::string(name) + "\" (the game plays it)";
      }
    }
  }
  return {};
}

// Finds UI objects that the name tables list but the file did not place. Reading cannot notice
// them, because Section looks only at entries that are present.
std::string CheckLayout(const Content& content) {
  auto missing = [](const std::string& scene, std::span<const UiEntryName> names,
                    std::span<const std::optional<UiPlace>> entries) -> std::string {
    // One index serves both spans, which works because Section stores a place at the index of its
    // name.
    for (size_t i = 0; i < names.size(); ++i) {
      if (!entries[i]) {
        return "layout.json: " + scene + "." + std::string(names[i].name) +
               ": missing (the scene places it)";
      }
    }
    return {};
  };
  // Level is looked at only when Menu is complete, so one message is returned at a time.
  std::string message = missing("Menu", kMenuUi, content.layout.menu);
  return message.empty() ? missing("Level", kLevelUi, content.layout.level) : message;
}

// Reads the five files before parsing any, so an unreadable file is reported ahead of a fault
// inside another one. It does not run the Check functions.
std::optional<Content> LoadContent(const std::string& folder, std::string* error) {
  const std::filesystem::path dir(folder);
  const char* const names[] = {"catalogue.json", "recipes.json", "animations.json", "sounds.json",
                               "layout.json"};
  std::string texts[std::size(names)];
  for (size_t i = 0; i < std::size(names); ++i) {
    if (!ReadText(dir / names[i], texts[i])) {
      if (error) *error = (dir / names[i]).string() + ": cannot read the file";
      return std::nullopt;
    }
  }
  // The texts follow the order of names, and ParseContent takes its error pointer between the
  // second and the third. A file added or moved in names needs the same change here.
  auto content = ParseContent(texts[0], texts[1], error, texts[2], texts[3], texts[4]);
  // The message already starts with the bare file name, so joining the folder in front gives the
  // full path: "recipes.json: ..." in the folder content becomes "content/recipes.json: ..." where
  // / separates folders.
  if (!content && error) *error = (dir / *error).string();
  return content;
}
