// libFuzzer target: loading any saved texts must never crash, hang or read out of bounds.
// The input is split at newlines into "saveData", "chestInventory0", "chestInventory1",
// "saveInventory", "savePlayer" and "saveItems".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/level_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LevelFixture* level = nullptr;
  if (!level) level = new LevelFixture();  // one scene for the whole run; the world is reset below
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const char* keys[] = {"saveData",      "chestInventory0", "chestInventory1",
                        "saveInventory", "savePlayer",      "saveItems"};
  size_t start = 0;
  for (const char* key : keys) {
    const size_t end = std::min(input.find('\n', start), input.size());
    level->store->SetString(
        key, input.substr(std::min(start, input.size()), end - std::min(start, input.size())));
    start = end + 1;
  }
  level->controller->LoadGame();
  level->Frame();  // removes the previous world and runs the restored objects once
  for (Object* child : level->world->children()) level->engine.Destroy(child);
  for (Object* o : level->engine.FindObjectsWithTag("item"))
    if (!o->parent()) level->engine.Destroy(o);  // restored loose items
  level->Frame();
  return 0;
}
