#include "scenes/scenes.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/state_sections.h"
#include "platform/diagnostics.h"
#include "platform/engine.h"
#include "platform/render_world.h"
#include "scenes/content.h"
#include "scenes/preview_scene.h"

bool RegisterScenes(Engine& engine, const SceneSetup& setup, std::string* error) {
  const std::filesystem::path dir(setup.contentDir);
  const std::string artError = engine.renderWorld().sprites().LoadFolder((dir / "art").string());
  if (!artError.empty()) {
    if (error) *error = artError;
    return false;
  }
  std::string contentError;
  auto content = LoadContent(setup.contentDir, &contentError);
  if (!content) {
    if (error) *error = contentError;
    return false;
  }
  auto shared = std::make_shared<const Content>(std::move(*content));
  engine.RegisterScene("Menu", [](Engine& e) { BuildPreviewMenu(e); });
  engine.RegisterScene("Level", [shared](Engine& e) { BuildPreviewLevel(e, *shared); });
  AddGameStateSections(engine);
  engine.diagnostics().Add("world", [](Engine& e, nlohmann::json& out) {
    nlohmann::json children = nlohmann::json::array();
    if (Object* world = e.FindByName("blocksCreated")) {
      for (const Object* c : world->children()) {
        const Vec3 p = c->position();
        children.push_back({{"name", c->name}, {"x", JsonFloat(p.x)}, {"y", JsonFloat(p.y)}});
      }
    }
    out["children"] = std::move(children);
  });
  return true;
}
