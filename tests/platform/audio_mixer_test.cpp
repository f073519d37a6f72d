// The mixer behind the audio device: what it writes into a buffer, voice by voice, and its
// callback on SDL's dummy audio driver.
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "support/scoped_env.h"

namespace {

// A sound of these mono samples, the same on both channels, as Convert makes them.
std::shared_ptr<const AudioMixer::Sound> Sound(const std::vector<int16_t>& mono) {
  return AudioMixer::Convert(AudioClip("test", mono));
}

// The next `frames` frames; fails the test when the two channels differ.
std::vector<int16_t> MixMono(AudioMixer& mixer, size_t frames) {
  std::vector<int16_t> stereo(frames * AudioMixer::kChannels, 12345);  // overwritten
  mixer.Mix(stereo.data(), frames);
  std::vector<int16_t> mono;
  for (size_t i = 0; i < frames; ++i) {
    EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
    mono.push_back(stereo[2 * i]);
  }
  return mono;
}

TEST(AudioMixer, ConvertsAClipToStereo16BitFramesAsAWavHoldsIt) {
  const AudioClip clip("c", std::vector<float>{0.0f, 0.5f, -1.0f, 1.5f, -0.25f});
  const auto sound = AudioMixer::Convert(clip);
  EXPECT_EQ(sound->frames(), 5u);
  EXPECT_EQ(sound->samples,
            (std::vector<int16_t>{0, 0, 16384, 16384, -32768, -32768, 32767, 32767, -8192, -8192}));
}

TEST(AudioMixer, SumsVoicesWithTheirVolumesAndSaturates) {
  struct VoiceSpec {
    std::vector<int16_t> samples;
    float volume = 1;
    bool loop = false;
  };
  struct Case {
    const char* name;
    std::vector<VoiceSpec> voices;
    std::vector<int16_t> expected;  // as many frames as are mixed
  };
  const std::vector<Case> cases = {
      {"nothing playing is silence", {}, {0, 0, 0}},
      {"a clip shorter than the buffer, then silence",
       {{{1000, -2000, 3000}}},
       {1000, -2000, 3000, 0, 0}},
      {"two voices add", {{{1000, 1000, 1000}}, {{-300, 200, 0, 5}}}, {700, 1200, 1000, 5, 0}},
      {"volume scales", {{{1000, -1000, 334}, 0.5f}}, {500, -500, 167}},
      {"volume 0 is silent", {{{1000, -1000}, 0.0f}}, {0, 0}},
      {"volume above 1 is 1, NaN is silence", {{{1000}, 2.0f}, {{700}, NAN}}, {1000}},
      {"saturates at the 16-bit limits",
       {{{30000, -30000, 20000}}, {{30000, -30000, 20000}}},
       {32767, -32768, 32767}},
      {"the sum saturates, not each step of it", {{{30000}}, {{30000}}, {{-30000}}}, {30000}},
      {"a loop shorter than the buffer repeats", {{{1, 2, 3}, 1, true}}, {1, 2, 3, 1, 2, 3, 1, 2}},
      {"a loop and a clip together", {{{10, 20}, 1, true}, {{1, 1, 1}}}, {11, 21, 11, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioMixer mixer;
    for (const VoiceSpec& v : c.voices) {
      EXPECT_NE(mixer.Play(Sound(v.samples), v.volume, v.loop).serial, 0u);
    }
    EXPECT_EQ(MixMono(mixer, c.expected.size()), c.expected);
  }
}

// The callback mixes in passes and SDL asks for buffers of its own size: a voice goes on where
// the last buffer left it, however the frames are cut.
TEST(AudioMixer, VoicesGoOnAcrossBuffersOfAnySize) {
  AudioMixer mixer;
  std::vector<int16_t> ramp(1500);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i);
  const std::vector<int16_t> loop = {7, -7, 70, -70, 700, -700, 7000};
  const auto once = mixer.Play(Sound(ramp), 1, false);
  const auto looped = mixer.Play(Sound(loop), 1, true);
  std::vector<int16_t> heard;
  for (size_t frames : {1, 255, 256, 257, 1000, 731}) {
    const auto part = MixMono(mixer, frames);
    heard.insert(heard.end(), part.begin(), part.end());
  }
  ASSERT_EQ(heard.size(), 2500u);
  for (size_t i = 0; i < heard.size(); ++i) {
    const int expected = (i < ramp.size() ? int(i) : 0) + loop[i % loop.size()];
    ASSERT_EQ(heard[i], expected) << "frame " << i;
  }
  EXPECT_FALSE(mixer.IsPlaying(once));  // ended with its last frame
  EXPECT_TRUE(mixer.IsPlaying(looped));
}

TEST(AudioMixer, HaltAndVolumeReachOnlyTheirOwnVoice) {
  AudioMixer mixer;
  const auto hum = mixer.Play(Sound({100, 100}), 1, true);
  mixer.SetVolume(hum, 0.5f);
  EXPECT_EQ(MixMono(mixer, 2), (std::vector<int16_t>{50, 50}));
  mixer.Halt(hum);
  EXPECT_FALSE(mixer.IsPlaying(hum));
  EXPECT_EQ(MixMono(mixer, 2), (std::vector<int16_t>{0, 0}));

  // A voice that has ended leaves its slot to the next: its handle no longer reaches the slot.
  const auto blip = mixer.Play(Sound({5}), 1, false);
  EXPECT_EQ(MixMono(mixer, 1), (std::vector<int16_t>{5}));
  const auto tone = mixer.Play(Sound({300, 300, 300}), 1, false);
  EXPECT_EQ(tone.slot, blip.slot);
  mixer.Halt(blip);
  mixer.SetVolume(blip, 0);
  EXPECT_TRUE(mixer.IsPlaying(tone));
  EXPECT_EQ(MixMono(mixer, 3), (std::vector<int16_t>{300, 300, 300}));

  // An empty sound starts no voice.
  EXPECT_EQ(mixer.Play(Sound({}), 1, true).serial, 0u);
  EXPECT_EQ(mixer.Play(nullptr, 1, true).serial, 0u);
}

TEST(AudioMixer, AddsVoiceSlotsWhenEveryOneIsBusy) {
  AudioMixer mixer;
  const auto one = Sound({1});
  std::vector<AudioMixer::Voice> voices;
  for (size_t i = 0; i < AudioMixer::kInitialVoices; ++i)
    voices.push_back(mixer.Play(one, 1, true));
  EXPECT_EQ(mixer.voiceSlots(), AudioMixer::kInitialVoices);
  voices.push_back(mixer.Play(one, 1, true));
  EXPECT_EQ(mixer.voiceSlots(), 2 * AudioMixer::kInitialVoices);
  for (const auto& v : voices) EXPECT_TRUE(mixer.IsPlaying(v));
  EXPECT_EQ(MixMono(mixer, 2), (std::vector<int16_t>{17, 17}));  // both share the one sound
  mixer.HaltAll();
  EXPECT_EQ(MixMono(mixer, 1), (std::vector<int16_t>{0}));
}

// SDL's dummy driver runs the callback on its own thread in real time, without a sound card.
TEST(AudioMixer, PlaysThroughTheDevicesCallback) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  AudioMixer mixer;
  std::string error;
  if (!mixer.Open(&error)) GTEST_SKIP() << "no dummy audio driver: " << error;
  EXPECT_TRUE(mixer.isOpen());
  const auto loop = mixer.Play(Sound(std::vector<int16_t>(100, 1000)), 1, true);
  const auto tick = mixer.Play(Sound(std::vector<int16_t>(2000, 1000)), 1, false);  // 45 ms
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (mixer.IsPlaying(tick) && std::chrono::steady_clock::now() < until) {
    mixer.SetVolume(loop, 0.5f);  // the main thread at work while the callback mixes
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(mixer.IsPlaying(tick));
  EXPECT_TRUE(mixer.IsPlaying(loop));
  mixer.Close();
  EXPECT_FALSE(mixer.isOpen());
  EXPECT_FALSE(mixer.IsPlaying(loop));
  EXPECT_TRUE(mixer.Open(&error)) << error;  // opens again after a close
}

TEST(AudioMixer, SaysWhyTheDeviceCannotOpen) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  AudioMixer mixer;
  std::string error;
  EXPECT_FALSE(mixer.Open(&error));
  EXPECT_FALSE(mixer.isOpen());
  EXPECT_EQ(error.rfind("SDL audio: ", 0), 0u) << error;
  EXPECT_GT(error.size(), std::string("SDL audio: ").size());
  // Without a device the mixer still mixes on the caller's thread.
  mixer.Play(Sound({42}), 1, false);
  EXPECT_EQ(MixMono(mixer, 1), (std::vector<int16_t>{42}));
}

}  // namespace
