/*
 * Gathers the engine's state into one JSON object and returns it as text. The engine's own values
 * come first, then summaries of the root objects, the visible texts, the sound history and any
 * failed preconditions; the registered diagnostics sections are filled into the same object last.
 */
#include "app/state_dump.h"

#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"
#include "platform/objects/diagnostics.h"
#include "platform/objects/engine.h"
#include "platform/objects/require.h"
#include "platform/store/json_float.h"
#include "platform/ui/ui_text.h"

namespace {

nlohmann::json ObjectSummary(const Object& o) {
  const Vec3 p = o.position();
  const Vec3 s = o.localScale();
  return {{"name", o.name},      {"x", JsonFloat(p.x)},      {"y", JsonFloat(p.y)},
          {"z", JsonFloat(p.z)}, {"scaleX", JsonFloat(s.x)}, {"active", o.activeSelf()},
          {"tag", o.tag}};
}

}  // namespace

std::string DumpState(Engine& engine) {
  nlohmann::json j;
  j["scene"] = engine.sceneName();
  j["frame"] = engine.frameCount();
  j["gameTime"] = engine.time();
  j["realTime"] = engine.realTime();
  j["speedFactor"] = JsonFloat(engine.timeScale());
  j["platform"] = std::string(PlatformName(engine.platform()));
  j["objectCount"] = engine.objectCount();
  nlohmann::json roots = nlohmann::json::array();
  for (const Object* o : engine.Roots()) roots.push_back(ObjectSummary(*o));
  j["roots"] = std::move(roots);
  // Every shown UI text by its object's name (the first of a name wins).
  nlohmann::json texts = nlohmann::json::object();
  std::vector<const Object*> stack;
  for (const Object* o : engine.Roots()) stack.push_back(o);
  std::vector<const Object*> order;
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    // A hidden object is dropped before its children are pushed, so its whole subtree is skipped.
    if (!o->activeInHierarchy()) continue;
    if (const auto* t = o->GetComponent<UiText>(); t && !texts.contains(o->name))
      texts[o->name] = t->text;
    // Pushed last to first because the stack pops the newest: children A, B, C go in as C, B, A
    // and come out in order, each with its own subtree before the next sibling. That order decides
    // which of two siblings with the same name gives its text.
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
  }
  j["texts"] = std::move(texts);
  j["sounds"] = engine.audio().HistoryJson();
  // Preconditions a release build failed safe on, by place; absent while none has failed.
  if (const auto misses = PreconditionMisses(); !misses.empty()) {
    nlohmann::json failed = nlohmann::json::object();
    for (const PreconditionMiss& m : misses) failed[m.place] = m.count;
    j["preconditionsFailed"] = std::move(failed);
  }
  engine.diagnostics().Fill(engine, j);
  // Indented by one space a level. The library throws on a string that is not valid UTF-8, so
  // names and texts must be.
  return j.dump(1);
}
