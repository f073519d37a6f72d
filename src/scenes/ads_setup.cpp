/*
 * Reads ads.json from the content folder into an AdUnitSettings and builds the object whose Admob
 * component carries it. Loading stops at the first entry that fits no known field, and the partly
 * filled settings are dropped with it. The caller carries the settings from LoadAdSettings to
 * MakeAdsObject; neither keeps any state.
 */
#include "scenes/ads_setup.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"

namespace {

// Callers here ignore the result and return nullopt themselves. A null error pointer just drops
// the message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = "ads.json: " + message;
  return false;
}

}  // namespace

std::optional<AdUnitSettings> LoadAdSettings(const std::string& contentDir, std::string* error) {
  AdUnitSettings out;
  const std::filesystem::path path = std::filesystem::path(contentDir) / "ads.json";
  std::ifstream in(path);
  if (!in) return out;  // no file: no identifiers, so no ad ever loads
  // With exceptions off, a syntax error gives a discarded value, which the next test reports like
  // a wrong top-level type.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    Fail(error, "not a JSON object");
    return std::nullopt;
  }
  // The values point into out, so finding a platform and kind yields the string to fill. A banner
  // under ios finds no field and is refused.
  const std::map<std::string, std::map<std::string, std::string*>> fields = {
      {"android",
       {{"interstitial", &out.androidInterstitial},
        {"rewarded", &out.androidRewarded},
        {"banner", &out.androidBanner}}},
      {"ios", {{"interstitial", &out.iosInterstitial}}},
  };
  for (const auto& [platform, kinds] : doc.items()) {
    const auto known = fields.find(platform);
    if (known == fields.end()) {
      Fail(error, "'" + platform + "': not a platform with ads (android, ios)");
      return std::nullopt;
    }
    if (!kinds.is_object()) {
      Fail(error, platform + ": not an object of identifiers");
      return std::nullopt;
    }
    for (const auto& [kind, id] : kinds.items()) {
      const auto field = known->second.find(kind);
      if (field == known->second.end()) {
        Fail(error, platform + "." + kind + ": no such ad unit on " + platform);
        return std::nullopt;
      }
      if (!id.is_string()) {
        Fail(error, platform + "." + kind + ": the identifier is not a text");
        return std::nullopt;
      }
      *field->second = id.get<std::string>();
    }
  }
  return out;
}

Object* MakeAdsObject(Engine& e, const AdUnitSettings& settings) {
  Object* o = e.CreateObject("Admob");
  o->tag = "ADMOB";
  o->AddComponent<Admob>()->settings = settings;
  return o;
}
