// Clips and WAV files, sound synthesis and recipes, the clip registry, sound sources on the null
// backend and on the (dummy-driver) audio device. The game's own sounds are content: their tests
// are in tests/scenes/sounds_test.cpp.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_synth.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "support/scoped_env.h"
#include "support/sound_measures.h"

namespace {

using namespace sound_measures;

// Fills the clip with a constant 0.25, since the source tests care only about its length. The
// sample count is seconds times the rate, cut to a whole number: 0.5 s at 44100 Hz gives 22050
// samples.
std::shared_ptr<const AudioClip> ClipOfSeconds(const std::string& name, double seconds) {
  return std::make_shared<const AudioClip>(name,
                                           std::vector<float>(size_t(seconds * kRate), 0.25f));
}

// Equal f0 and f1 give a steady pitch, different ones a sweep, and 0 for both is used with noise
// to get white noise. Fields not set here keep SoundLayer's defaults, and tests change them on the
// returned copy.
SoundLayer Layer(Waveform wave, float f0, float f1, float duration) {
  SoundLayer l;
  l.wave = wave;
  l.startFreq = f0;
  l.endFreq = f1;
  l.duration = duration;
  // The 1 ms ramps at both ends leave the level at 1 in between, so the peaks and crossings
  // measured inside the layer are those of the bare waveform.
  l.envelope = {0.001f, 0, 1, 0.001f, 1};  // flat
  return l;
}

SoundRecipe OneLayer(SoundLayer l) {
  SoundRecipe r;
  r.name = "test";
  r.layers = {l};
  return r;
}

// A fresh folder under the temporary folder, removed with everything in it when the test ends.
class TempDir {
 public:
  // The process id in the name keeps test processes running at the same time out of each other's
  // folders.
  explicit TempDir(const std::string& name)
      : path_(std::filesystem::path(testing::TempDir()) /
              ("blockyard_" + name + "_" + std::to_string(getpid()))) {
    // Process ids are reused, so a folder of this name may be left from a run that was cut short.
    // Clearing it first keeps stale files from satisfying a test.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // A copy would name the same folder, and whichever object died first would delete it under the
  // other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // The overload with an error code does not report a failed removal by throwing. An exception
    // leaving a destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// ================================================================ clips and WAV files

TEST(AudioClip, Pcm16AndWavRoundTripAndHeader) {
  // Two samples lie outside -1 to 1 on purpose. The clip keeps them as given, so Peak reports 2.0,
  // the size of the -2.0 sample, and only the conversion to 16 bits limits them.
  const AudioClip clip("tone", std::vector<float>{0.0f, 0.5f, -0.5f, 1.5f, -2.0f, 0.25f});
  EXPECT_EQ(clip.sampleCount(), 6u);
  EXPECT_DOUBLE_EQ(clip.duration(), 6.0 / kRate);
  EXPECT_FLOAT_EQ(clip.Peak(), 2.0f);
  // Out-of-range samples saturate instead of wrapping: 1.5 becomes 32767 and -2.0 becomes -32768.
  // Those in range scale by about 32768, so 0.25 becomes 8192.
  EXPECT_EQ(clip.ToPcm16(), (std::vector<int16_t>{0, 16384, -16384, 32767, -32768, 8192}));
  // Every 16-bit value survives the trip through floats.
  std::vector<int16_t> all;
  // The counter is an int because an int16_t can never exceed 32767, so the loop would not end.
  for (int v = -32768; v <= 32767; ++v) all.push_back(int16_t(v));
  EXPECT_EQ(AudioClip("all", all).ToPcm16(), all);

  const std::vector<uint8_t> wav = EncodeWav(clip);
  // A 44-byte header and six samples of two bytes each, 56 bytes in total. This has to hold before
  // the fixed offsets below are read.
  ASSERT_EQ(wav.size(), 44u + 12u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes, the tag and the size itself: 56 - 8 = 48. The
  // number is little-endian, and its two low bytes are enough for so small a file.
  EXPECT_EQ(wav[4] | (wav[5] << 8), 36 + 12);  // RIFF size
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(wav[22], 1);                                         // mono
  EXPECT_EQ(wav[24] | (wav[25] << 8) | (wav[26] << 16), 44100);  // sample rate
  EXPECT_EQ(wav[34], 16);                                        // bits per sample
  EXPECT_EQ(wav[40], 12);                                        // data bytes

  std::string error;
  auto back = DecodeWav("back", wav.data(), wav.size(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->name(), "back");
  // The samples that saturated come back as full scale, not as the 1.5 and -2.0 of the original
  // clip.
  const std::vector<float> expected{0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};
  ASSERT_EQ(back->sampleCount(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // 1.5 was stored as 32767, one step short of 32768, so it may come back slightly under 1.0.
    // The tolerance allows about one 16-bit step.
    EXPECT_NEAR(back->samples()[i], expected[i], 1.0 / 32767) << i;
  }

  const TempDir dir("wav");
  const auto file = dir / "tone.wav";
  ASSERT_TRUE(WriteWav(clip, file.string(), &error)) << error;
  auto read = ReadWav(file.string(), &error);
  ASSERT_TRUE(read) << error;
  // ReadWav takes no clip name: the clip is called after the file, without folder or extension.
  EXPECT_EQ(read->name(), "tone");
  // Compared as 16-bit values because the file holds the saturated samples, while the clip in
  // memory still holds 1.5 and -2.0.
  EXPECT_EQ(read->ToPcm16(), clip.ToPcm16());
  EXPECT_FALSE(ReadWav((file.parent_path() / "missing.wav").string(), &error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
}

// A WAV with 32-bit float samples, and files that are not mono 44.1 kHz PCM16/float WAVs.
TEST(AudioClip, DecodesFloatWavAndRejectsOtherFiles) {
  // Writes the smallest WAV the tests need: the RIFF header, a format chunk unless withFormat is
  // false, and one data chunk. The RIFF size stays 0, and the float file below still decodes, so
  // DecodeWav does not depend on that field. Format 1 is PCM and 3 is floating point.
  auto build = [](uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                  const std::vector<uint8_t>& data, bool withFormat = true) {
    std::vector<uint8_t> out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    auto u16 = [&](uint16_t v) {
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
      // Shifting the bytes out one by one gives little-endian order whatever the byte order of the
      // machine.
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    if (withFormat) {
      out.insert(out.end(), {'f', 'm', 't', ' '});
      u32(16);
      u16(format);
      u16(channels);
      u32(rate);
      // Bytes per second, then bytes per sample frame. For the mono 32-bit float file these are
      // 44100 * 1 * 32 / 8 = 176400 and 4.
      u32(rate * channels * bits / 8);
      u16(uint16_t(channels * bits / 8));
      u16(bits);
    }
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
  };
  std::vector<uint8_t> floats(8);
  const float values[2] = {0.75f, -0.125f};
  std::memcpy(floats.data(), values, 8);
  std::string error;
  auto wav = build(3, 1, 44100, 32, floats);
  auto clip = DecodeWav("f", wav.data(), wav.size(), &error);
  ASSERT_TRUE(clip) << error;
  // Exact equality is fair here: float samples are passed on without scaling, and both values have
  // exact binary forms.
  EXPECT_EQ(clip->samples(), (std::vector<float>{0.75f, -0.125f}));

  struct Bad {
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> truncated = build(1, 1, 44100, 16, {0, 0, 0, 0});
  truncated.pop_back();  // the data chunk claims 4 bytes, 2 remain
  truncated.pop_back();
  const std::vector<Bad> bad = {
      {{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "RIFF"},
      {build(1, 2, 44100, 16, {0, 0, 0, 0}), "mono"},
      {build(1, 1, 22050, 16, {0, 0}), "44100"},
      {build(1, 1, 44100, 8, {0, 0}), "16-bit"},
      {build(1, 1, 44100, 16, {0, 0}, false), "format chunk"},
      {truncated, "past the end"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no data"},
  };
  for (const Bad& b : bad) {
    // Cleared for each case, so a message left by the one before cannot pass the check below.
    error.clear();
    EXPECT_FALSE(DecodeWav("x", b.bytes.data(), b.bytes.size(), &error)) << b.message;
    // Looking for a fragment of the message proves that the file was refused for the reason the
    // case is about, and not for some other defect in its bytes.
    EXPECT_NE(error.find(b.message), std::string::npos) << "got: " << error;
  }
}

// ================================================================ synthesis

TEST(SoundSynth, OscillatorsRunAtTheirFrequency) {
  struct Case {
    Waveform wave;
    float freq;
  };
  for (const Case& c : std::vector<Case>{{Waveform::Sine, 220},
                                         {Waveform::Sine, 1000},
                                         {Waveform::Square, 220},
                                         {Waveform::Square, 1000},
                                         {Waveform::Triangle, 330},
                                         {Waveform::Saw, 220},
                                         {Waveform::Saw, 1000}}) {
    const auto s = SynthesizeSamples(OneLayer(Layer(c.wave, c.freq, c.freq, 0.5f)));
    // The measuring windows below reach to 0.45 s, so the length of 22050 samples is asserted
    // before they are used.
    ASSERT_EQ(s.size(), size_t(0.5 * kRate));
    // Two sign changes per period, measured away from the envelope's edges.
    EXPECT_NEAR(CrossingsPerSecond(s, 0.05, 0.45), 2 * c.freq, 0.03 * 2 * c.freq)
        << WaveformName(c.wave) << " " << c.freq;
    // A right pitch at a wrong level would pass the crossing count, so the peak is checked as
    // well.
    EXPECT_GT(WindowPeak(s, 0.05, 0.45), 0.9) << WaveformName(c.wave);
  }
  // White noise changes sign far more often than any tone here; held noise at most at its rate.
  const auto white = SynthesizeSamples(OneLayer(Layer(Waveform::Noise, 0, 0, 0.5f)));
  // Independent samples change sign about every second time, which is near 22050 times a second at
  // 44100 Hz. The limit of 15000 leaves a wide margin.
  EXPECT_GT(CrossingsPerSecond(white), 15000);
  const auto held = SynthesizeSamples(OneLayer(Layer(Waveform::Noise, 500, 500, 0.5f)));
  // With 500 new values a second there can be about 500 sign changes at most, and about half of
  // the steps, some 250, really change sign. The two limits enclose that figure.
  EXPECT_LE(CrossingsPerSecond(held), 510);
  EXPECT_GT(CrossingsPerSecond(held), 150);
  // The low-pass takes the top off: far fewer sign changes than the raw noise.
  SoundLayer dark = Layer(Waveform::Noise, 0, 0, 0.5f);
  dark.lowPass = 400;
  EXPECT_LT(CrossingsPerSecond(SynthesizeSamples(OneLayer(dark))), CrossingsPerSecond(white) / 5);
}

TEST(SoundSynth, SweepEnvelopeWobbleAndNotesShapeTheSound) {
  // Exponential sweep 200 -> 800 Hz: a quarter of the way the pitch is 200 * 4^0.25 = 283 Hz.
  const auto sweep = SynthesizeSamples(OneLayer(Layer(Waveform::Sine, 200, 800, 1.0f)));
  // The window is centred on 0.25 s, where the pitch is 283 Hz. In a window of 0.1 s one crossing
  // more or less already shifts the rate by 10 a second, hence the wide tolerance.
  EXPECT_NEAR(CrossingsPerSecond(sweep, 0.2, 0.3), 2 * 283, 25);
  // The window's middle is 0.95 s, where the sweep has reached 200 * 4^0.95, about 747 Hz.
  EXPECT_NEAR(CrossingsPerSecond(sweep, 0.9, 1.0), 2 * 747, 40);  // mean pitch over the window

  // Envelope: 0.1 s up, 0.1 s down to 0.5, held, 0.2 s release ending at 0.
  SoundLayer env = Layer(Waveform::Sine, 500, 500, 1.0f);
  env.envelope = {0.1f, 0.1f, 0.5f, 0.2f, 1};
  const auto e = SynthesizeSamples(OneLayer(env));
  // After 0.02 s of a 0.1 s attack the level is 0.2, just under the limit.
  EXPECT_LT(WindowPeak(e, 0, 0.02), 0.21);
  EXPECT_NEAR(WindowPeak(e, 0.09, 0.11), 1.0, 0.03);
  EXPECT_NEAR(WindowPeak(e, 0.4, 0.7), 0.5, 0.02);
  // The release lies inside the layer's duration, so it starts at 0.8 s. At 0.9 s it is half done
  // and the level has gone from 0.5 to 0.25.
  EXPECT_NEAR(WindowPeak(e, 0.895, 0.905), 0.25, 0.03);
  EXPECT_LT(std::fabs(e.back()), 1e-3);

  // Tremolo of full depth at 5 Hz: silent at 0.1 s, full at 0.2 s.
  SoundLayer trem = Layer(Waveform::Sine, 1000, 1000, 0.5f);
  trem.tremolo = {5, 1};
  const auto t = SynthesizeSamples(OneLayer(trem));
  EXPECT_LT(WindowRms(t, 0.095, 0.105), 0.05);
  // A sine at full level has an RMS of about 0.707, so more than 0.6 means the tremolo is back
  // near its top.
  EXPECT_GT(WindowRms(t, 0.195, 0.205), 0.6);
  // Vibrato of 20 % at 2 Hz: highest pitch near 0.125 s, lowest near 0.375 s.
  SoundLayer vib = Layer(Waveform::Sine, 1000, 1000, 0.5f);
  vib.vibrato = {2, 0.2f};
  const auto v = SynthesizeSamples(OneLayer(vib));
  // A depth of 0.2 moves 1000 Hz between about 1200 and 800. The limits of 1150 and 850 leave room
  // because each window also takes in pitches beside the extreme.
  EXPECT_GT(CrossingsPerSecond(v, 0.1, 0.15), 2 * 1150);
  EXPECT_LT(CrossingsPerSecond(v, 0.35, 0.4), 2 * 850);

  // Notes: the layer again at 0.5 s an octave up, softer; silence in between; padded length.
  SoundRecipe notes = OneLayer(Layer(Waveform::Sine, 300, 300, 0.1f));
  // A note gives start, semitones, duration and volume. Duration 0 keeps the layer's own 0.1 s,
  // while the second note stretches it to 0.2 s and so sounds from 0.5 to 0.7 s.
  notes.notes = {{0, 0, 0, 1}, {0.5f, 12, 0.2f, 0.5f}};
  notes.length = 1.0f;
  const auto n = SynthesizeSamples(notes);
  EXPECT_EQ(n.size(), size_t(kRate));
  EXPECT_NEAR(CrossingsPerSecond(n, 0.01, 0.09), 600, 30);
  // Exactly 0, not merely quiet: outside its notes the recipe adds nothing to the buffer.
  EXPECT_EQ(WindowPeak(n, 0.11, 0.49), 0.0);
  // Twelve semitones double 300 Hz to 600 Hz, which makes 1200 sign changes a second.
  EXPECT_NEAR(CrossingsPerSecond(n, 0.52, 0.68), 1200, 40);
  EXPECT_NEAR(WindowPeak(n, 0.52, 0.68), 0.5, 0.02);
  EXPECT_EQ(WindowPeak(n, 0.71, 1.0), 0.0);
}

TEST(SoundSynth, IsDeterministicSeededAndNeverClips) {
  SoundRecipe noise = OneLayer(Layer(Waveform::Noise, 0, 0, 0.2f));
  EXPECT_EQ(SynthesizeSamples(noise), SynthesizeSamples(noise));
  SoundRecipe other = noise;
  // Only the seed differs between the two recipes, so the different samples can come from nothing
  // else.
  other.seed = 2;
  EXPECT_NE(SynthesizeSamples(noise), SynthesizeSamples(other));

  SoundRecipe loud = OneLayer(Layer(Waveform::Square, 100, 100, 0.2f));
  loud.layers.push_back(Layer(Waveform::Saw, 100, 100, 0.2f));
  loud.layers.push_back(Layer(Waveform::Sine, 100, 100, 0.2f));
  // Three layers near full level times 4 could reach 12, far beyond full scale.
  loud.volume = 4;
  const auto s = SynthesizeSamples(loud);
  // The comparison goes by size without sign, so a negative peak counts too. max_element still
  // returns the signed sample, which is why the result goes through fabs again.
  const float peak = std::fabs(*std::max_element(
      s.begin(), s.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
  EXPECT_LE(peak, 0.98f + 1e-6f);
  // The lower limit shows that a loud recipe is brought down to just below the ceiling and not
  // made needlessly quiet.
  EXPECT_GT(peak, 0.95f);

  // Nonsense numbers in code-made recipes give silence or a bounded clip, never a crash.
  SoundRecipe broken = OneLayer(Layer(Waveform::Sine, NAN, INFINITY, NAN));
  broken.length = -5;
  // A NaN duration and a negative length leave no time to fill, so the result is an empty buffer,
  // not one of a made-up size.
  EXPECT_TRUE(SynthesizeSamples(broken).empty());
}

// ================================================================ recipes as JSON

TEST(SoundRecipeJson, ReadsShorthandAndRoundTrips) {
  std::string error;
  // The three layers use different short forms: one freq for both ends of the sweep, noise without
  // a frequency, and a startFreq without an endFreq. The checks below show what each is filled in
  // with.
  auto r = ParseSoundRecipe(nlohmann::json::parse(R"({
      "name": "blip", "volume": 0.5, "length": 0.3, "seed": 9,
      "layers": [ {"wave": "triangle", "freq": 660, "duration": 0.1,
                   "envelope": {"sustain": 0.25}, "vibrato": {"rate": 6, "depth": 0.1}},
                  {"wave": "noise", "duration": 0.05, "lowPass": 800, "delay": 0.02},
                  {"wave": "saw", "startFreq": 100, "duration": 0.2} ],
      "notes": [ {"start": 0.1, "semitones": -3} ] })"),
                            &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->name, "blip");
  EXPECT_FLOAT_EQ(r->volume, 0.5f);
  EXPECT_FLOAT_EQ(r->length, 0.3f);
  EXPECT_EQ(r->seed, 9u);
  ASSERT_EQ(r->layers.size(), 3u);
  EXPECT_EQ(r->layers[0].wave, Waveform::Triangle);
  EXPECT_FLOAT_EQ(r->layers[0].startFreq, 660);
  EXPECT_FLOAT_EQ(r->layers[0].endFreq, 660);
  EXPECT_FLOAT_EQ(r->layers[0].envelope.sustain, 0.25f);
  EXPECT_FLOAT_EQ(r->layers[0].envelope.attack, SoundEnvelope{}.attack);  // absent: default
  EXPECT_EQ(r->layers[0].vibrato, (SoundWobble{6, 0.1f}));
  EXPECT_EQ(r->layers[1].wave, Waveform::Noise);
  EXPECT_FLOAT_EQ(r->layers[1].startFreq, 0);  // noise defaults to white
  EXPECT_FLOAT_EQ(r->layers[1].lowPass, 800);
  EXPECT_FLOAT_EQ(r->layers[1].delay, 0.02f);
  EXPECT_FLOAT_EQ(r->layers[2].endFreq, 100);  // no endFreq: no sweep
  ASSERT_EQ(r->notes.size(), 1u);
  // Only start and semitones were given. Duration becomes 0, which keeps the layer's own length,
  // and volume becomes 1.
  EXPECT_EQ(r->notes[0], (SoundNote{0.1f, -3, 0, 1}));

  // Going through text also tests how numbers are written. Comparing whole recipes means that a
  // value such as seed 9 would be missed if SoundRecipeToJson left it out.
  auto back = ParseSoundRecipe(nlohmann::json::parse(SoundRecipeToJson(*r).dump()), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, *r);
}

TEST(SoundRecipeJson, RejectsMalformedRecipesNamingTheField) {
  // The inside of a valid layer without its braces, so that a case can append a field to it. The
  // recipe around it is then wrong only in the point being tested.
  const std::string layer = R"("wave": "sine", "freq": 440, "duration": 0.1)";
  struct Case {
    std::string json;
    std::string error;  // expected start of the message
  };
  // Misspellings such as "sqare" and "atack" are deliberate: unknown names must be reported, not
  // ignored. The "colour" case also has an empty layer, which shows that unknown fields at the top
  // are reported before the layers are looked into.
  const std::vector<Case> cases = {
      {R"([1, 2])", "recipe: must be an object"},
      {R"({"name": "x"})", "layers: missing"},
      {R"({"layers": []})", "layers: must be a non-empty array"},
      {R"({"layers": [{}], "colour": 1})", "colour: unknown field"},
      {R"({"name": 3, "layers": [{)" + layer + "}]}", "name: must be a text"},
      {R"({"volume": "loud", "layers": [{)" + layer + "}]}", "volume: must be a number"},
      {R"({"seed": 1.5, "layers": [{)" + layer + "}]}", "seed: must be a whole number"},
      {R"({"seed": -1, "layers": [{)" + layer + "}]}", "seed: must be a whole number"},
      {R"({"layers": [{"freq": 440, "duration": 0.1}]})", "layers[0].wave: missing"},
      {R"({"layers": [{)" + layer + R"(}, {"wave": "sqare", "freq": 1, "duration": 1}]})",
       "layers[1].wave: unknown waveform \"sqare\""},
      {R"({"layers": [{"wave": "sine", "duration": 0.1, "freq": 0}]})",
       "layers[0].freq: a tone needs a frequency above 0"},
      {R"({"layers": [{"wave": "sine", "freq": 440, "startFreq": 400, "duration": 1}]})",
       "layers[0].freq: give either"},
      {R"({"layers": [{"wave": "sine", "freq": 440}]})", "layers[0].duration: missing"},
      {R"({"layers": [{"wave": "sine", "freq": 440, "duration": 0}]})",
       "layers[0].duration: must be above 0"},
      {R"({"layers": [{"wave": "saw", "freq": 99999, "duration": 1}]})",
       "layers[0].freq: must be between 0 and 20000"},
      {R"({"layers": [{)" + layer + R"(, "atack": 0.1}]})", "layers[0].atack: unknown field"},
      {R"({"layers": [{)" + layer + R"(, "envelope": {"sustain": 1.5}}]})",
       "layers[0].envelope.sustain: must be between 0 and 1"},
      {R"({"layers": [{)" + layer + R"(, "envelope": [0.1]}]})",
       "layers[0].envelope: must be an object"},
      {R"({"layers": [{)" + layer + R"(, "tremolo": {"rate": 5, "depth": 2}}]})",
       "layers[0].tremolo.depth: must be between 0 and 1"},
      {R"({"layers": [{)" + layer + R"(, "lowPass": -1}]})", "layers[0].lowPass: must be between"},
      {R"({"layers": [{)" + layer + R"(}], "notes": {"start": 0}})", "notes: must be an array"},
      {R"({"layers": [{)" + layer + R"(}], "notes": [{"start": 0}, {"start": "soon"}]})",
       "notes[1].start: must be a number"},
      {R"({"layers": [{)" + layer + R"(}], "notes": [{"semitones": 60}]})",
       "notes[0].semitones: must be between -48 and 48"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseSoundRecipe(nlohmann::json::parse(c.json), &error)) << c.json;
    // Only the start is compared. It holds the path to the field, with indexes such as
    // notes[1].start, while the wording after the expected part may change freely.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.json << "\n got: " << error;
  }
}

// ================================================================ the registry

TEST(AudioRegistry, FindsRegisteredClipsOnly) {
  Engine engine;
  Audio& audio = engine.audio();
  EXPECT_EQ(audio.FindClip("click"), nullptr);  // no sound without content
  EXPECT_EQ(audio.Clip("click"), nullptr);

  auto mine = ClipOfSeconds("click", 0.1);
  audio.RegisterClip(mine);
  EXPECT_EQ(audio.FindClip("click"), mine);
  EXPECT_EQ(audio.Clip("click"), mine.get());
  // Registering a second clip under a used name replaces the first in the registry. The test's own
  // pointer keeps the old clip alive, so the two addresses cannot coincide.
  auto replacement = ClipOfSeconds("click", 0.2);
  audio.RegisterClip(replacement);
  EXPECT_EQ(audio.FindClip("click"), replacement);
  EXPECT_EQ(audio.FindClip("no such sound"), nullptr);
}

// A clip made from a recipe knows its length at once and makes its samples only when they are
// read: a silent run plays it for its duration without synthesising it.
TEST(AudioRegistry, ClipsKnowTheirLengthBeforeTheirSamplesAreMade) {
  SoundRecipe longer = OneLayer(Layer(Waveform::Sine, 440, 440, 0.2f));
  longer.length = 0.5f;  // silence after the layer
  SoundRecipe notes = OneLayer(Layer(Waveform::Square, 300, 900, 0.1f));
  notes.layers[0].delay = 0.05f;
  // The notes are not in order of their ends, so a length taken from the last entry would come out
  // too short.
  notes.notes = {{0, 0, 0, 1}, {0.3f, 5, 0.25f, 1}, {0.1f, -3, 0, 1}};  // the second ends last
  SoundRecipe nothing = OneLayer(Layer(Waveform::Noise, 0, 0, 0));
  for (const SoundRecipe& r : {longer, notes, nothing}) {
    const auto clip = Synthesize(r);
    EXPECT_FALSE(clip->samplesMade()) << r.name;
    const std::vector<float> made = SynthesizeSamples(r);
    // The length worked out beforehand must match the synthesised buffer to the sample, or a
    // silent run and an audible one would end the sound at different times.
    EXPECT_EQ(clip->sampleCount(), made.size()) << r.name;
    EXPECT_EQ(clip->samples(), made) << r.name;
    EXPECT_TRUE(clip->samplesMade()) << r.name;
  }

  Engine a;
  const auto clip = Synthesize(notes);
  a.audio().RegisterClip(clip);
  EXPECT_EQ(clip->sampleCount(), SynthesizedSampleCount(notes));
  auto* source = a.CreateObject("Main Camera")->AddComponent<AudioSource>();
  source->clip = a.audio().FindClip(notes.name);
  source->Play();
  // The first frame stops 0.01 s short of the end and the second passes it by 0.01 s, which pins
  // the end to the computed duration.
  a.Frame(clip->duration() - 0.01);
  EXPECT_TRUE(source->isPlaying());
  a.Frame(0.02);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(clip->samplesMade());
}

// ================================================================ sources, null backend

struct SourceScene {
  // Declared first because members are initialised in this order, and object and source below are
  // made by the engine. Both are plain pointers into it.
  Engine engine;
  Object* object = engine.CreateObject("Main Camera");
  AudioSource* source = object->AddComponent<AudioSource>();
  std::shared_ptr<const AudioClip> halfSecond = ClipOfSeconds("half", 0.5);
  // Each frame moves the engine's clock on by dt, so with the default n frames are n tenths of a
  // second.
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
};

TEST(AudioSourceNull, PlaysForTheClipDurationInRealTimeWhateverTheGameSpeed) {
  for (float speed : {1.0f, 0.0f, 3.0f}) {
    SCOPED_TRACE(speed);
    SourceScene s;
    EXPECT_FALSE(s.engine.audio().hasDevice());
    s.engine.SetTimeScale(speed);
    // Time passes before Play, so a sound timed from the start of the engine instead of from its
    // own start would end too early.
    s.Frames(2);  // frame 2, real time 0.2
    s.source->clip = s.halfSecond;
    s.source->Play();
    EXPECT_TRUE(s.source->isPlaying());
    s.Frames(4);  // real time 0.6: 0.4 s played
    EXPECT_TRUE(s.source->isPlaying());
    EXPECT_EQ(s.engine.audio().voiceCount(), 1u);
    // The sound is over in the very frame in which the time played reaches the clip's duration,
    // not in the one after it.
    s.Frames(1);  // 0.5 s played
    EXPECT_FALSE(s.source->isPlaying());
    EXPECT_EQ(s.engine.audio().voiceCount(), 0u);
    // One entry per start, holding the frame, the object's name and the clip's name. It remains
    // after the sound has ended.
    EXPECT_EQ(s.engine.audio().history(), (std::vector<SoundPlay>{{2, "Main Camera", "half"}}));
  }
}

TEST(AudioSourceNull, LoopsRestartsStopsAndPlaysOneShots) {
  SourceScene s;
  s.source->clip = s.halfSecond;
  s.source->loop = true;
  s.source->Play();
  // Ten seconds are twenty rounds of the clip, yet the history checked at the end holds a single
  // entry for them: looping is not a new start.
  s.Frames(100);
  EXPECT_TRUE(s.source->isPlaying());
  s.source->Stop();
  EXPECT_FALSE(s.source->isPlaying());

  // Play again restarts the clip: timed from the second start.
  s.source->loop = false;
  s.source->Play();  // real time 10.0
  s.Frames(3);
  s.source->Play();                              // 10.3: ends at 10.8
  EXPECT_EQ(s.engine.audio().voiceCount(), 1u);  // the first start is over
  // The clock is now at 10.7. Timed from the first start the clip would have ended at 10.5, so
  // still playing proves the restart.
  s.Frames(4);
  EXPECT_TRUE(s.source->isPlaying());
  s.Frames(1);
  EXPECT_FALSE(s.source->isPlaying());

  // A one-shot plays over the clip, leaves clip and loop alone and is stopped with the source.
  auto shot = ClipOfSeconds("shot", 1.0);
  s.source->PlayOneShot(shot);
  EXPECT_TRUE(s.source->isPlaying());
  EXPECT_EQ(s.source->clip, s.halfSecond);
  s.source->Play();
  // Both sounds began at 10.8. At 11.4 the clip, due at 11.3, is over, and the one-shot lasts
  // until 11.8.
  s.Frames(6);  // the clip has ended, the one-shot plays on
  EXPECT_TRUE(s.source->isPlaying());
  s.source->Stop();
  EXPECT_FALSE(s.source->isPlaying());
  s.source->PlayOneShot(shot);
  s.Frames(10);
  EXPECT_FALSE(s.source->isPlaying());

  const std::vector<std::string> clips = {"half", "half", "half", "shot", "half", "shot"};
  ASSERT_EQ(s.engine.audio().history().size(), clips.size());
  for (size_t i = 0; i < clips.size(); ++i) EXPECT_EQ(s.engine.audio().history()[i].clip, clips[i]);
  EXPECT_EQ(s.engine.audio().history()[1].frame, 100u);
  EXPECT_EQ(s.engine.audio().history()[2].frame, 103u);
  const nlohmann::json dump = s.engine.audio().HistoryJson();
  ASSERT_EQ(dump.size(), clips.size());
  // The one-shot was started after 100 + 3 + 4 + 1 = 108 frames.
  EXPECT_EQ(dump[3], (nlohmann::json{{"frame", 108}, {"object", "Main Camera"}, {"clip", "shot"}}));
}

TEST(AudioSourceNull, HidingDisablingOrDestroyingStopsTheSound) {
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so the scene and the parent
    // are handed in as arguments.
    void (*end)(SourceScene&, Object* parent);
  };
  const std::vector<Case> cases = {
      {"hide object", [](SourceScene& s, Object*) { s.object->SetActive(false); }},
      {"hide parent", [](SourceScene&, Object* parent) { parent->SetActive(false); }},
      {"disable source", [](SourceScene& s, Object*) { s.source->SetEnabled(false); }},
      {"destroy object", [](SourceScene& s, Object*) { s.engine.Destroy(s.object); }},
      {"destroy parent", [](SourceScene& s, Object* parent) { s.engine.Destroy(parent); }},
      {"load scene", [](SourceScene& s, Object*) { s.engine.LoadSceneNow("Empty"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceScene s;
    s.engine.RegisterScene("Empty", [](Engine&) {});
    Object* parent = s.engine.CreateObject("Parent");
    // The source sits on a child, so hiding or destroying the parent has to reach it through the
    // hierarchy.
    s.object->SetParent(parent);
    s.source->clip = s.halfSecond;
    s.source->loop = true;
    // A second looping source serves as the control: each action must silence its own target and
    // nothing else. DontDestroyOnLoad lets this one outlive the scene change.
    auto* other = s.engine.CreateObject("Other")->AddComponent<AudioSource>();
    other->clip = s.halfSecond;
    other->loop = true;
    s.engine.DontDestroyOnLoad(other->gameObject());
    s.source->Play();
    other->Play();
    c.end(s, parent);
    s.Frames(1);
    // Counted through the engine, because in several cases s.source has been destroyed by now and
    // must not be read.
    EXPECT_EQ(s.engine.audio().voiceCount(), 1u);  // only the other source
    EXPECT_TRUE(other->isPlaying());
  }
  // A hidden or disabled source does not start; neither does one without a clip.
  SourceScene s;
  s.source->Play();
  // The clip arrives only after the first Play, and the sources are shown again after the refused
  // ones. A refused start must not be remembered and carried out later.
  s.source->clip = s.halfSecond;
  s.object->SetActive(false);
  s.source->Play();
  s.source->PlayOneShot(s.halfSecond);
  s.object->SetActive(true);
  s.source->SetEnabled(false);
  s.source->Play();
  EXPECT_FALSE(s.source->isPlaying());
  EXPECT_TRUE(s.engine.audio().history().empty());
}

TEST(AudioSourceNull, PlayOnAwakeStartsWhenShownAndCopiesKeepSettingsNotPlayback) {
  Engine engine;
  auto clip = ClipOfSeconds("boom", 2.0);
  Object* templ = engine.CreateObject("tnt");
  auto* source = templ->AddComponent<AudioSource>();
  source->clip = clip;
  source->volume = 0.4f;
  source->playOnAwake = true;
  // Setting playOnAwake on an object that is already active starts nothing by itself, as the empty
  // history below shows.
  templ->SetActive(false);
  EXPECT_TRUE(engine.audio().history().empty());  // a hidden template stays silent

  engine.Frame(0.1);
  Object* copy = engine.Instantiate(*templ, Vec3{1, 2, 0});
  copy->SetActive(true);
  auto* copied = copy->GetComponent<AudioSource>();
  EXPECT_EQ(copied->clip, clip);
  EXPECT_FLOAT_EQ(copied->volume, 0.4f);
  EXPECT_TRUE(copied->playOnAwake);
  EXPECT_TRUE(copied->isPlaying());
  EXPECT_FALSE(source->isPlaying());
  // The copy starts in frame 1 and is listed under its own name with the "(Clone)" ending. The
  // template adds no entry.
  EXPECT_EQ(engine.audio().history(), (std::vector<SoundPlay>{{1, "tnt(Clone)", "boom"}}));

  // A copy of a playing source, without playOnAwake, is silent.
  copied->playOnAwake = false;
  Object* second = engine.Instantiate(*copy);
  EXPECT_FALSE(second->GetComponent<AudioSource>()->isPlaying());
  EXPECT_TRUE(copied->isPlaying());
  EXPECT_EQ(engine.audio().history().size(), 1u);

  // Shown again, a playOnAwake source starts again.
  copy->SetActive(false);
  // Hiding stops the sound at once, without waiting for a frame.
  EXPECT_FALSE(copied->isPlaying());
  copied->playOnAwake = true;
  engine.Frame(0.1);
  copy->SetActive(true);
  EXPECT_TRUE(copied->isPlaying());
  EXPECT_EQ(engine.audio().history().back(), (SoundPlay{2, "tnt(Clone)", "boom"}));
}

TEST(AudioSourceNull, HistoryDropsItsOldestTenthWhenFull) {
  SourceScene s;
  s.source->clip = ClipOfSeconds("tick", 0.01);
  // Restarting without running frames fills the history quickly. Were kMaxHistory 1000, the 1005
  // starts would drop 100 entries once and leave 905.
  for (size_t i = 0; i < Audio::kMaxHistory + 5; ++i) s.source->Play();
  const auto& h = s.engine.audio().history();
  EXPECT_EQ(h.size(), Audio::kMaxHistory - Audio::kMaxHistory / 10 + 5);
  EXPECT_EQ(s.engine.audio().droppedHistory(), Audio::kMaxHistory / 10);
  s.engine.audio().ClearHistory();
  EXPECT_TRUE(s.engine.audio().history().empty());
  EXPECT_EQ(s.engine.audio().droppedHistory(), 0u);
}

// ================================================================ the audio device

TEST(AudioDevice, PlaysThroughTheMixerWithVoicesAddedOnDemand) {
  // Set before OpenDevice so that SDL chooses its dummy driver, which needs no sound hardware.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Engine engine;
  Audio& audio = engine.audio();
  // An SDL built without that driver is no failure of the mixer, so the test is skipped.
  if (!audio.OpenDevice()) GTEST_SKIP() << "no dummy audio driver: " << audio.deviceError();
  ASSERT_TRUE(audio.hasDevice());

  // Only one engine holds the device.
  Engine second;
  EXPECT_FALSE(second.audio().OpenDevice());
  EXPECT_NE(second.audio().deviceError().find("already open"), std::string::npos);

  // More looping sources than the mixer starts with voice slots: every one plays.
  const auto clip = Synthesize(OneLayer(Layer(Waveform::Sine, 440, 440, 0.35f)));
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 40; ++i) {
    auto* s = engine.CreateObject("src" + std::to_string(i))->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->Play();
    sources.push_back(s);
  }
  engine.Frame(1.0 / 60);
  for (AudioSource* s : sources) EXPECT_TRUE(s->isPlaying()) << s->object().name;
  EXPECT_EQ(audio.voiceCount(), 40u);
  EXPECT_EQ(audio.history().size(), 40u);

  sources[3]->Stop();
  engine.Destroy(sources[5]->gameObject());
  // The restart replaces one voice by another. With one source stopped and one destroyed, 40 - 2 =
  // 38 voices remain.
  sources[7]->Play();  // restarts in a voice slot of its own; its old one is freed
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(sources[3]->isPlaying());
  EXPECT_TRUE(sources[7]->isPlaying());
  EXPECT_TRUE(sources[8]->isPlaying());
  EXPECT_EQ(audio.voiceCount(), 38u);

  audio.CloseDevice();
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_EQ(audio.voiceCount(), 0u);
  // Even a looping source counts as stopped once the device is closed, and the second engine,
  // refused above, can now open it.
  EXPECT_FALSE(sources[8]->isPlaying());
  EXPECT_TRUE(second.audio().OpenDevice()) << second.audio().deviceError();
}

// The game hears a sound end by the engine's clock, not by the sound card: frames that run far
// faster than real time (as a replay's do) see it end in the same frame with a device or without.
TEST(AudioDevice, ASoundEndsForTheGameByTheEnginesClockAsWithoutADevice) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SourceScene s;
  if (!s.engine.audio().OpenDevice()) GTEST_SKIP() << s.engine.audio().deviceError();
  s.source->clip = s.halfSecond;
  s.source->Play();
  s.Frames(4);  // 0.4 s of clock, a moment of the card's time
  EXPECT_TRUE(s.source->isPlaying());
  // The fifth frame brings the clock to 0.5 s, the clip's length, although the card has hardly
  // begun to play it.
  s.Frames(1);
  EXPECT_FALSE(s.source->isPlaying());
  EXPECT_EQ(s.engine.audio().voiceCount(), 0u);
}

TEST(AudioDevice, FallsBackToTheSilentTimingWhenTheDeviceCannotOpen) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  Engine host;
  // A second Audio on the same host, apart from the engine's own. The flag asks for the device at
  // once, and since a constructor returns nothing, the failure shows in hasDevice and deviceError.
  Audio direct(host, true);  // the constructor's own attempt fails silently
  EXPECT_FALSE(direct.hasDevice());
  EXPECT_FALSE(direct.deviceError().empty());

  SourceScene s;
  EXPECT_FALSE(s.engine.audio().OpenDevice());
  EXPECT_FALSE(s.engine.audio().deviceError().empty());
  s.source->clip = s.halfSecond;
  // After the failed attempt the source keeps the times of the null backend: playing at 0.4 s,
  // over at 0.5 s.
  s.source->Play();
  s.Frames(4);
  EXPECT_TRUE(s.source->isPlaying());
  s.Frames(1);
  EXPECT_FALSE(s.source->isPlaying());
}

}  // namespace
