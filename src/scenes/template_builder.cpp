/*
 * Turns template definitions into hidden object trees, and checks beforehand that the components
 * they name can be built. BuildTemplate creates an object, works out its scale from the sprite,
 * adds physics and item data, attaches the named components and recurses into the children. The
 * checker and the builder consult the same Adders table, so a type added there is known to both.
 * CheckComponentTypes should run first, as RegisterScenes does, because the builder passes over an
 * unknown type without a message.
 */
#include "scenes/template_builder.h"

#include <algorithm>
#include <functional>
#include <map>

#include "core/sounds.h"
#include "inventory/chest.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_world.h"
#include "platform/render/sprite_renderer.h"
#include "world/chicken.h"
#include "world/door.h"
#include "world/egg.h"
#include "world/grow_item.h"
#include "world/item_info.h"
#include "world/lava.h"
#include "world/leaves.h"
#include "world/mushroom.h"
#include "world/piston.h"
#include "world/tnt.h"
#include "world/tree.h"
#include "world/water.h"

namespace {

using Adder = std::function<void(Object&, const ComponentDef&)>;

// Maps a content type name to the code that attaches that component. The table is built on the
// first call and shared afterwards. Each entry receives the component's definition, though the
// present ones need only the object.
const std::map<std::string, Adder>& Adders() {
  static const std::map<std::string, Adder> adders = {
      {"Chest", [](Object& o, const ComponentDef&) { o.AddComponent<Chest>(); }},
      {"GrowItem", [](Object& o, const ComponentDef&) { o.AddComponent<GrowItem>(); }},
      {"Door", [](Object& o, const ComponentDef&) { o.AddComponent<Door>(); }},
      {"Piston", [](Object& o, const ComponentDef&) { o.AddComponent<Piston>(); }},
      {"Tree", [](Object& o, const ComponentDef&) { o.AddComponent<Tree>(); }},
      {"Mushroom", [](Object& o, const ComponentDef&) { o.AddComponent<Mushroom>(); }},
      {"Leaves", [](Object& o, const ComponentDef&) { o.AddComponent<Leaves>(); }},
      {"Chicken", [](Object& o, const ComponentDef&) { o.AddComponent<Chicken>(); }},
      {"Egg", [](Object& o, const ComponentDef&) { o.AddComponent<Egg>(); }},
      {"Water", [](Object& o, const ComponentDef&) { o.AddComponent<Water>(); }},
      {"Lava", [](Object& o, const ComponentDef&) { o.AddComponent<Lava>(); }},
      // The TNT carries its own sound source, holding the explosion.
      {"Tnt",
       [](Object& o, const ComponentDef&) {
         o.AddComponent<Tnt>();
         o.AddComponent<AudioSource>()->clip =
             o.engine().audio().FindClip(std::string(kSoundClips[Index(Sound::Explosion)]));
       }},
  };
  return adders;
}

// Returns the first unknown type in list order, looking at an entry's own components before its
// children. The path is extended on the way down, giving for example
// items[2].children[0].components[1].type.
std::string CheckList(const std::vector<TemplateDef>& list, const std::string& where) {
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string w = where + "[" + std::to_string(i) + "]";
    const TemplateDef& t = list[i];
    for (size_t k = 0; k < t.components.size(); ++k) {
      if (!KnownComponentType(t.components[k].type)) {
        return "catalogue.json: " + w + ".components[" + std::to_string(k) +
               "].type: unknown component '" + t.components[k].type + "'";
      }
    }
    std::string child = CheckList(t.children, w + ".children");
    if (!child.empty()) return child;
  }
  return "";
}

// Any name other than the two tested, an empty one included, gives a dynamic body.
BodyType BodyTypeOf(const std::string& name) {
  if (name == "static") return BodyType::Static;
  if (name == "kinematic") return BodyType::Kinematic;
  return BodyType::Dynamic;
}

}  // namespace

bool KnownComponentType(const std::string& type) {
  return Adders().count(type) != 0;
}

std::string CheckComponentTypes(const Content& content) {
  for (const auto& [list, key] :
       {std::pair{&content.blocks, "blocks"}, std::pair{&content.items, "items"},
        std::pair{&content.animals, "animals"}}) {
    std::string error = CheckList(*list, key);
    if (!error.empty()) return error;
  }
  return "";
}

// The order matters: the scale has to be settled before the colliders, whose sizes and offsets are
// divided by it.
Object* BuildTemplate(Engine& e, const TemplateDef& def, Object* parent) {
  Object* o = e.CreateObject(def.name, parent);
  o->tag = def.tag;
  o->layer = def.layer;
  o->SetLocalPosition({0, 0, def.z});
  Vec2 scale{1, 1};
  if (!def.sprite.empty()) {
    const Sprite sprite = e.renderWorld().sprites().Get(def.sprite);
    // Stretches each axis separately to reach the wanted size: a sprite that draws 2 by 1 units
    // with a size of 1 by 1 gets the scale 0.5 by 1. Without a size or a found sprite the scale
    // stays 1, and the test for positive dimensions prevents a division by zero.
    if (def.size && sprite) {
      const Vec2 drawn = sprite.worldSize();
      if (drawn.x > 0 && drawn.y > 0) scale = {def.size->x / drawn.x, def.size->y / drawn.y};
    }
    o->AddComponent<SpriteRenderer>(sprite, def.tint);
  }
  o->SetLocalScale({scale.x, scale.y, 1});
  if (def.body) {
    auto* body = o->AddComponent<Rigidbody>();
    body->SetBodyType(BodyTypeOf(def.body->type));
    body->SetGravityScale(def.body->gravityScale);
    body->SetFixedRotation(def.body->fixedRotation);
    body->SetMass(def.body->mass);
  }
  if (def.collider) {
    const ColliderDef& c = *def.collider;
    // The object's scale also applies to its collider, so dividing by it here keeps the content's
    // world units. With a scale of 0.5, a width of 1 is stored as 2 and comes out as 1 again.
    const Vec2 offset{c.offset.x / scale.x, c.offset.y / scale.y};
    Collider* collider = nullptr;
    if (c.shape == "circle") {
      // A circle has a single radius while the axes may be scaled differently, so the larger scale
      // is used: radius 0.5 at scale 2 by 1 is stored as 0.25. Any shape name but "circle" makes a
      // box.
      collider = o->AddComponent<CircleCollider>(c.radius / std::max(scale.x, scale.y), offset);
    } else {
      collider = o->AddComponent<BoxCollider>(Vec2{c.size.x / scale.x, c.size.y / scale.y}, offset);
    }
    collider->SetTrigger(c.trigger);
  }
  // The sensor is a further collider beside the main one. It is a box and a trigger whatever shape
  // or trigger flag its definition carries.
  if (def.sensor) {
    const ColliderDef& c = *def.sensor;
    const Vec2 offset{c.offset.x / scale.x, c.offset.y / scale.y};
    o->AddComponent<BoxCollider>(Vec2{c.size.x / scale.x, c.size.y / scale.y}, offset)
        ->SetTrigger(true);
  }
  if (def.item) o->AddComponent<ItemInfo>(def.item->itemName, def.item->itemIndex);
  for (const ComponentDef& c : def.components) {
    auto it = Adders().find(c.type);
    if (it != Adders().end()) it->second(*o, c);
  }
  // Each recursive call ends by hiding what it built, so the child is switched back on here.
  // Otherwise showing the root would leave its children hidden. A child sits at its parent's x and
  // y, since a definition supplies only a depth.
  for (const TemplateDef& child : def.children) {
    Object* ch = BuildTemplate(e, child, o);
    ch->SetActive(true);  // only the template itself lies hidden
  }
  o->SetActive(false);
  return o;
}
