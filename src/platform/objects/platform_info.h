#pragma once
// Which platform the game runs as. Settable from the command line so that the phone paths (touch
// input, ad units) can run and be tested on a desktop machine.
#include <optional>
#include <string_view>

enum class PlatformKind { Desktop, Android, IOS, Editor };

std::optional<PlatformKind> PlatformFromName(std::string_view name);  // desktop|android|ios|editor
std::string_view PlatformName(PlatformKind p);
inline bool IsPhone(PlatformKind p) {
  return p == PlatformKind::Android || p == PlatformKind::IOS;
}
