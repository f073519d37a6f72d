// The ad unit identifiers come from content/ads.json; a mistyped platform or kind stops the start
// with a message naming it, rather than quietly leaving a unit without its identifier.
#include "scenes/ads_setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(AdSettings, TheContentGivesAndroidItsThreeUnitsAndIosAnEmptyInterstitial) {
  std::string error;
  const auto s = LoadAdSettings(BLOCKYARD_CONTENT_DIR, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_FALSE(s->androidInterstitial.empty());
  EXPECT_FALSE(s->androidRewarded.empty());
  EXPECT_FALSE(s->androidBanner.empty());
  EXPECT_EQ(s->iosInterstitial, "");
}

TEST(AdSettings, AFileThatCannotBeReadAsIdentifiersStopsWithAMessageNamingTheEntry) {
  // The process id in the folder name keeps test runs going on at the same time from writing over
  // one another's ads.json.
  const fs::path dir = fs::temp_directory_path() / ("ads-settings-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const struct {
    const char* text;
    const char* message;  // empty: read
  } cases[] = {
      {R"({"android": {"interstitial": "a", "banner": "b"}, "ios": {"interstitial": "c"}})", ""},
      {R"({"andriod": {"interstitial": "a"}})", "ads.json: 'andriod': not a platform with ads"},
      {R"({"ios": {"rewarded": "a"}})", "ads.json: ios.rewarded: no such ad unit on ios"},
      {R"({"android": {"banner": 7}})", "ads.json: android.banner: the identifier is not a text"},
      {R"({"android": ["a"]})", "ads.json: android: not an object of identifiers"},
      {R"({"android": )", "ads.json: not a JSON object"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    // The stream is a temporary that closes when the statement ends, so the text is written out
    // before it is loaded; opening the file again cuts off the previous case's text.
    std::ofstream(dir / "ads.json") << k.text;
    std::string error;
    const auto s = LoadAdSettings(dir.string(), &error);
    EXPECT_EQ(s.has_value(), std::string(k.message).empty());
    // The message is compared as a prefix, so further detail may follow it. For the readable case
    // the prefix has length 0 and this line passes by itself; the line above is what demands
    // success there.
    EXPECT_EQ(error.substr(0, std::string(k.message).size()), k.message);
    if (s) {
      EXPECT_EQ(s->androidInterstitial, "a");
      // The readable text has no "rewarded" entry: a unit left out loads as an empty identifier
      // and is not an error.
      EXPECT_EQ(s->androidRewarded, "");
      EXPECT_EQ(s->androidBanner, "b");
      EXPECT_EQ(s->iosInterstitial, "c");
    }
  }
  fs::remove_all(dir);
}

}  // namespace
