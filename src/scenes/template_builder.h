#pragma once
// Turns the content's template definitions into hidden template objects: sprite, tag, layer,
// depth, drawn size, collider, body, ItemInfo and the game components named by type.
#include <string>

#include "scenes/content.h"

class Engine;
class Object;

// Whether the builder knows a component type of the content.
bool KnownComponentType(const std::string& type);
// "" when every component type in the content is known, else a message naming the first entry
// that is not ("catalogue.json: blocks[4].components[0].type: unknown component 'Leaves'").
std::string CheckComponentTypes(const Content& content);

// Builds the template as a child of `parent` and hides it. Collider sizes and offsets of the
// content are world units at the drawn size; `size` scales the sprite to that many world units.
Object* BuildTemplate(Engine& e, const TemplateDef& def, Object* parent);
