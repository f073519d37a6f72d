// The game's sounds come from content/sounds.json: every clip is, to the sample, the one the game
// has always played; each is loud, distinct and shaped as the game means it; and a changed file
// changes the clip the game plays without a rebuild.
#include "core/sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_synth.h"
#include "platform/objects/engine.h"
#include "scenes/content.h"
#include "support/content_copy.h"
#include "support/real_content.h"
#include "support/real_level_fixture.h"
#include "support/sound_measures.h"

namespace {

using namespace sound_measures;

// FNV-1a over the bits of every sample, low byte first.
uint64_t SampleHash(const std::vector<float>& samples) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const float s : samples) {
    uint32_t bits = 0;
    std::memcpy(&bits, &s, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xffu;
      h *= 0x100000001b3ull;
    }
  }
  return h;
}

// The length and the samples of each clip as the recipes written in C++ made them, before they
// moved into content/sounds.json (on x86-64 with glibc's libm, as the reference build runs).
// A change to a recipe, its parsing or the synthesiser that moves one sample fails here.
TEST(GameSounds, EveryClipIsTheSameToTheSampleAsTheGameAlwaysPlayed) {
  const struct {
    const char* name;
    size_t samples;
    uint64_t hash;
  } expected[] = {
      {"place", 6174, 0x5dc73f630437b7deull},      {"break", 11025, 0x23c1bef602ddda1eull},
      {"chestOpen", 22932, 0x2f5a4b0004c9c756ull}, {"chestClose", 19404, 0x270bfbaddda3f018ull},
      {"pickup", 7938, 0x0cb4d05d249dc744ull},     {"hurt1", 8820, 0xe8230d0c2cd1fb56ull},
      {"hurt2", 11466, 0xd7efd06a7f06de3cull},     {"gameEnd", 66150, 0x10db333fb6a5cac4ull},
      {"door", 18963, 0x29b34f6e1b90a72aull},      {"eat", 15876, 0x21ec49aabc712e34ull},
      {"footstep", 15435, 0xf6e02632fada57e2ull},  {"explosion", 66150, 0x9d3ef5210885f9ffull},
      {"click", 882, 0xed2750ec59b12c3eull},       {"craft", 25137, 0x7fd508ad9b30b59aull},
  };
  EXPECT_EQ(RealContent().sounds.size(), std::size(expected));
  // The clips the game registers, as it registers them.
  RealLevelFixture f;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const auto clip = f.engine->audio().FindClip(e.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), e.name);
    EXPECT_EQ(clip->sampleCount(), e.samples);  // known before the samples are made
    EXPECT_EQ(clip->samples().size(), e.samples);
    EXPECT_EQ(SampleHash(clip->samples()), e.hash);
  }
}

// What the synthesiser writes out of a recipe reads back to the same recipe, for every field the
// game's recipes use.
TEST(GameSounds, RecipesWrittenOutReadBackTheSame) {
  ASSERT_FALSE(RealContent().sounds.empty());
  for (const SoundRecipe& r : RealContent().sounds) {
    std::string error;
    auto back = ParseSoundRecipe(nlohmann::json::parse(SoundRecipeToJson(r).dump()), &error);
    ASSERT_TRUE(back) << r.name << ": " << error;
    EXPECT_EQ(*back, r) << r.name;
  }
}

// Each clip, as the 16-bit WAV the device plays, is within its length, clearly audible, without a
// click at either end, and unlike every other.
TEST(GameSounds, AreAudibleAndDifferFromEachOther) {
  struct Expect {
    const char* name;
    double minSeconds, maxSeconds;
  };
  const std::vector<Expect> expected = {
      {"place", 0.08, 0.25},    {"break", 0.15, 0.4},     {"chestOpen", 0.3, 0.8},
      {"chestClose", 0.3, 0.8}, {"pickup", 0.1, 0.3},     {"hurt1", 0.1, 0.35},
      {"hurt2", 0.1, 0.35},     {"gameEnd", 1.3, 1.7},    {"door", 0.25, 0.7},
      {"eat", 0.3, 0.6},        {"footstep", 0.34, 0.36}, {"explosion", 1.3, 1.7},
      {"click", 0.01, 0.06},    {"craft", 0.3, 0.8},
  };
  struct Features {
    std::string name;
    double seconds, rms, centroid;
  };
  std::vector<Features> features;
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    const SoundRecipe* recipe = nullptr;
    for (const SoundRecipe& r : RealContent().sounds)
      if (r.name == e.name) recipe = &r;
    ASSERT_NE(recipe, nullptr);
    const auto made = Synthesize(*recipe);
    const std::vector<uint8_t> wav = EncodeWav(*made);
    std::string error;
    const auto clip = DecodeWav(e.name, wav.data(), wav.size(), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->sampleCount(), made->sampleCount());
    EXPECT_GE(clip->duration(), e.minSeconds);
    EXPECT_LE(clip->duration(), e.maxSeconds);
    EXPECT_LE(made->Peak(), 1.0f);  // the float clip itself, before 16-bit clamping
    EXPECT_GT(clip->Peak(), 0.2f);
    EXPECT_GT(clip->Rms(), 0.02f);
    EXPECT_LT(std::fabs(clip->samples().front()), 0.01f);
    EXPECT_LT(std::fabs(clip->samples().back()), 0.01f);
    features.push_back({e.name, clip->duration(), clip->Rms(), SpectralCentroid(clip->samples())});
  }
  // Every two sounds differ clearly in length, loudness or brightness.
  for (size_t i = 0; i < features.size(); ++i) {
    for (size_t j = i + 1; j < features.size(); ++j) {
      const Features& a = features[i];
      const Features& b = features[j];
      const bool differ = std::fabs(a.seconds - b.seconds) > 0.03 ||
                          std::max(a.rms, b.rms) > 1.2 * std::min(a.rms, b.rms) ||
                          std::max(a.centroid, b.centroid) > 1.2 * std::min(a.centroid, b.centroid);
      EXPECT_TRUE(differ) << a.name << " and " << b.name << " sound alike";
    }
  }
}

TEST(GameSounds, HaveTheirCharacter) {
  RealLevelFixture f;
  auto clip = [&](const char* name) { return f.engine->audio().FindClip(name); };
  auto samples = [&](const char* name) -> const std::vector<float>& {
    return clip(name)->samples();
  };
  ASSERT_TRUE(clip("footstep") && clip("gameEnd") && clip("explosion") && clip("break") &&
              clip("pickup") && clip("eat"));
  // The footstep is one short tap at the start of a 0.35 s period: looped, it is a walking pace.
  const auto& step = samples("footstep");
  EXPECT_GT(WindowRms(step, 0, 0.08), 0.05);
  EXPECT_LT(WindowPeak(step, 0.1, 0.35), 1e-4);
  // The game-end jingle falls: its last note is lower than its first, and it ends softly.
  const auto& end = samples("gameEnd");
  EXPECT_GT(SpectralCentroid({end.begin(), end.begin() + size_t(0.25 * kRate)}),
            1.1 * SpectralCentroid({end.end() - size_t(0.5 * kRate), end.end()}));
  // The explosion is a low boom that dies away.
  const auto& boom = samples("explosion");
  EXPECT_LT(SpectralCentroid(boom), SpectralCentroid(samples("break")));
  EXPECT_GT(WindowRms(boom, 0, 0.3), 10 * WindowRms(boom, 1.2, 1.5));
  // The pick-up blip goes up; eating is three separate bites.
  const auto& pick = samples("pickup");
  EXPECT_LT(CrossingsPerSecond(pick, 0.005, 0.06), CrossingsPerSecond(pick, 0.08, 0.15));
  const auto& eat = samples("eat");
  int bites = 0;
  bool loud = false;
  for (double t = 0; t < clip("eat")->duration(); t += 0.01) {
    const bool now = WindowRms(eat, t, t + 0.01) > 0.05;
    bites += now && !loud;
    loud = now;
  }
  EXPECT_EQ(bites, 3);
}

// A sound is changed in the content folder alone: the next start plays the new clip, in the menu
// and in "Level".
TEST(GameSounds, AChangedSoundFileChangesTheClipsTheScenesPlay) {
  const ContentCopy content("sounds");
  nlohmann::json sounds = content.Read("sounds.json");
  for (nlohmann::json& s : sounds["sounds"]) {
    if (s["name"] == "click") s["length"] = 0.25;
    if (s["name"] == "footstep") s["length"] = 0.5;
  }
  content.Write("sounds.json", sounds);
  RealLevelFixture f("desktop", 1280, 720, content.dir());
  const auto click = f.engine->audio().FindClip("click");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->sampleCount(), size_t(0.25 * kRate));
  f.Load("Menu");
  for (const auto* source : f.c->object().GetComponents<AudioSource>())
    EXPECT_EQ(source->clip, click);
  f.Load("Level");
  const auto* steps = f.player()->GetComponentAt<AudioSource>(Index(FigureSource::Footsteps));
  ASSERT_TRUE(steps && steps->clip);
  EXPECT_EQ(steps->clip->sampleCount(), size_t(0.5 * kRate));
  EXPECT_EQ(f.c->sounds[Index(Sound::Click)], click);
}

}  // namespace
