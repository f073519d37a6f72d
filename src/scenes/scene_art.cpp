/*
 * Checks that the sprites asked for by name are loaded, and words the first gap as a message.
 * CheckSprites walks the catalogue's block, item and animal templates through CheckTemplates, then
 * the fixed scene list; an empty string means nothing is missing.
 */
#include "scenes/scene_art.h"

#include <algorithm>
#include <vector>

#include "platform/render/sprite.h"
#include "scenes/content.h"

namespace {

std::string Missing(const std::string& where, const std::string& name) {
  return where + ": no sprite named '" + name + "' in the art folder";
}

// Goes depth first: an entry's own sprite comes before its children's, and the path grows at each
// level, as in blocks[3].children[0].sprite.
std::string CheckTemplates(const std::vector<TemplateDef>& list, const std::string& where,
                           const Sprites& sprites) {
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string w = where + "[" + std::to_string(i) + "]";
    const TemplateDef& t = list[i];
    // A template may name no sprite at all; BuildTemplate then gives it no renderer.
    if (!t.sprite.empty() && !sprites.Get(t.sprite)) return Missing(w + ".sprite", t.sprite);
    std::string child = CheckTemplates(t.children, w + ".children", sprites);
    if (!child.empty()) return child;
  }
  return {};
}

}  // namespace

bool IsSceneArt(std::string_view name) {
  return std::find(std::begin(kSceneArt), std::end(kSceneArt), name) != std::end(kSceneArt);
}

std::string CheckSprites(const Content& content, const Sprites& sprites) {
  for (const auto& [list, key] :
       {std::pair{&content.blocks, "blocks"}, std::pair{&content.items, "items"},
        std::pair{&content.animals, "animals"}}) {
    std::string error = CheckTemplates(*list, std::string("catalogue.json: ") + key, sprites);
    if (!error.empty()) return error;
  }
  for (std::string_view name : kSceneArt) {
    if (!sprites.Get(name)) {
      return "art: no sprite named '" + std::string(name) + "', which the scenes draw";
    }
  }
  return {};
}
