/*
 * Converts between PlatformKind values and their lowercase names; the two functions mirror each
 * other, so a new enumerator needs an entry in both.
 */
#include "platform/objects/platform_info.h"

std::optional<PlatformKind> PlatformFromName(std::string_view name) {
  if (name == "desktop") return PlatformKind::Desktop;
  if (name == "android") return PlatformKind::Android;
  if (name == "ios") return PlatformKind::IOS;
  if (name == "editor") return PlatformKind::Editor;
  // Matching is exact and case-sensitive: "iOS" gives nullopt.
  return std::nullopt;
}

std::string_view PlatformName(PlatformKind p) {
  switch (p) {
    case PlatformKind::Desktop:
      return "desktop";
    case PlatformKind::Android:
      return "android";
    case PlatformKind::IOS:
      return "ios";
    case PlatformKind::Editor:
      return "editor";
  }
  return "desktop";
}
