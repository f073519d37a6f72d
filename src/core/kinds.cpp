#include "core/kinds.h"

#include <unordered_map>

std::optional<Kind> KindOfCloneName(std::string_view objectName) {
  // Built once: block breaks and saves look names up for every object.
  static const std::unordered_map<std::string_view, Kind> byName = [] {
    std::unordered_map<std::string_view, Kind> map;
    for (const kinds::Names& n : kinds::kAll) map.emplace(n.clone, n.kind);
    return map;
  }();
  const auto it = byName.find(objectName);
  if (it == byName.end()) return std::nullopt;
  return it->second;
}
