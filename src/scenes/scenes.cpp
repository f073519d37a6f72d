/*
 * Loads and checks the content folder, then registers the two scene builders with the engine.
 * RegisterScenes loads the art first, because the later sprite checks and reshaping look sprites
 * up by name. Each failure ends in Fail, and the scenes are registered only once every check has
 * passed.
 */
#include "scenes/scenes.h"

#include <filesystem>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/sound_synth.h"
#include "platform/objects/engine.h"
#include "platform/render/render_world.h"
#include "scenes/ads_setup.h"
#include "scenes/content.h"
#include "scenes/level_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/scene_art.h"
#include "scenes/template_builder.h"

namespace {

// Replaces each listed sprite with one of the same pixels and the content's pivot and scale.
std::string ShapeSprites(Sprites& sprites, const std::map<std::string, SpriteShape>& shapes) {
  // A shape may give the scale, the pivot or both; what it leaves out keeps the loaded sprite's
  // value.
  for (const auto& [name, shape] : shapes) {
    const Sprite old = sprites.Get(name);
    if (!old) return "catalogue.json: sprites." + name + ": no sprite named '" + name + "'";
    const SpriteAsset& a = *old.asset();
    sprites.Add(Sprite::FromPixels(name, a.width, a.height, a.rgba,
                                   shape.pixelsPerUnit.value_or(a.pixelsPerUnit),
                                   shape.pivot.value_or(a.pivot)));
  }
  return "";
}

// Returns false so that a caller can report and leave in one statement; the caller may pass a null
// error to go without the message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool RegisterScenes(Engine& engine, GameState& state, const SceneSetup& setup, std::string* error) {
  const std::filesystem::path dir(setup.contentDir);
  Sprites& sprites = engine.renderWorld().sprites();
  const std::string artError = sprites.LoadFolder((dir / "art").string());
  if (!artError.empty()) return Fail(error, artError);
  std::string contentError;
  auto content = LoadContent(setup.contentDir, &contentError);
  if (!content) return Fail(error, contentError);
  // The whole list is evaluated, left to right, before the loop reads its first message. Each
  // message starts with a file or folder name, so joining it to the content folder gives a full
  // path followed by the complaint.
  for (const std::string& message :
       {CheckKinds(*content), CheckRecipes(*content), CheckSounds(*content), CheckLayout(*content),
        CheckComponentTypes(*content), CheckSprites(*content, sprites),
        ShapeSprites(sprites, content->sprites)}) {
    if (!message.empty()) return Fail(error, (dir / message).string());
  }
  const auto ads = LoadAdSettings(setup.contentDir, &contentError);
  if (!ads) return Fail(error, (dir / contentError).string());
  // The clips outlive every scene; each is synthesised when a device first plays it.
  for (const SoundRecipe& recipe : content->sounds) engine.audio().RegisterClip(Synthesize(recipe));
  // Both scene closures share this one read-only content, which lives as long as either of them.
  // The local content is moved from here, so later code must use shared.
  auto shared = std::make_shared<const Content>(std::move(*content));
  LevelSetup level;
  if (setup.seedGiven) level.worldSeed = setup.seed;
  // Both scenes carry the ads object, so it exists from the first scene on.
  engine.RegisterScene("Menu", [&state, shared, ads = *ads](Engine& e) {
    BuildMenu(e, state, *shared);
    MakeAdsObject(e, ads);
  });
  engine.RegisterScene("Level", [&state, shared, level, ads = *ads](Engine& e) {
    BuildLevel(e, state, *shared, level);
    MakeAdsObject(e, ads);
  });
  return true;
}
