#pragma once
// The ads object both scenes carry (tagged "ADMOB"), and the ad unit identifiers it is given,
// read from content/ads.json: per platform ("android", "ios") and kind ("interstitial",
// "rewarded", "banner"; iOS has an interstitial only). A missing file or key means no identifier.
#include <optional>
#include <string>

#include "ads/admob.h"

class Engine;
class Object;

// Reads the identifiers from the content folder; on a malformed file, an unknown platform or
// kind, or a value that is not a text, returns nothing with a message naming the entry.
std::optional<AdUnitSettings> LoadAdSettings(const std::string& contentDir, std::string* error);

// The scene's ads object: "Admob", tagged "ADMOB", with an Admob holding the identifiers. The
// first scene's stays for the whole run; a later scene's copy removes itself.
Object* MakeAdsObject(Engine& e, const AdUnitSettings& settings);
