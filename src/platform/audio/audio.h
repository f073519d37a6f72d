#pragma once
// The audio service: plays the clips of AudioSource components, keeps the clip registry and the
// history of every sound played.
//
// Backends:
//  - device: SDL's audio device fed by AudioMixer (audio_mixer.h), 16-bit stereo at 44,100 Hz,
//    opened when asked and SDL can open one. A clip is converted to the device's format on first
//    use and shared by its voices until no voice and no one else holds the clip; voice slots are
//    added when all are busy. Only one Audio holds the device.
//  - null (headless runs, tests, or when the device cannot be opened): silent.
// On both, a voice started at engine.realTime() T with a clip of duration d is playing while
// realTime() < T + d (unscaled time, so a paused game still finishes its sounds); a looping voice
// plays until stopped. The game sees the same sounds playing with a device or without.
//
// The registry maps names to clips; RegisterClip adds or replaces one. The scenes register the
// game's sounds from the content, made from recipes (sound_synth.h) whose samples are synthesised
// only when first played on a device (the null backend needs their durations alone).
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/objects/object.h"

class Engine;
class AudioSource;

// One Play or PlayOneShot.
struct SoundPlay {
  uint64_t frame = 0;  // engine.frameCount() when it started
  std::string object;  // name of the source's object
  std::string clip;    // name of the clip
  bool operator==(const SoundPlay&) const = default;
};

class Audio {
 public:
  // Beyond this many entries the oldest tenth of the history is dropped.
  static constexpr size_t kMaxHistory = 10000;

  Audio(Engine& engine, bool openDevice);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Called by the engine once a frame after LateUpdate: forgets finished voices.
  void Update();

  // --- device ---
  // Opens the audio device (SDL audio, our mixer). False, with the reason in deviceError(), when
  // it cannot be opened; playback then stays on the null backend.
  bool OpenDevice();
  // Stops every voice and returns to the null backend.
  void CloseDevice();
  bool hasDevice() const { return device_; }
  const std::string& deviceError() const { return deviceError_; }

  // --- clips ---
  void RegisterClip(std::shared_ptr<const AudioClip> clip);
  std::shared_ptr<const AudioClip> FindClip(const std::string& name);
  const AudioClip* Clip(const std::string& name) { return FindClip(name).get(); }

  // --- playback (used by AudioSource) ---
  // Starts a voice for the source; a non-one-shot voice replaces the source's previous one.
  void Play(AudioSource& source, const std::shared_ptr<const AudioClip>& clip, float volume,
            bool loop, bool oneShot);
  void Stop(const AudioSource& source);
  bool IsPlaying(const AudioSource& source) const;
  void StopAll();
  // Voices still sounding.
  size_t voiceCount() const;

  // --- history ---
  const std::vector<SoundPlay>& history() const { return history_; }
  // Entries dropped because the history grew beyond kMaxHistory.
  uint64_t droppedHistory() const { return droppedHistory_; }
  void ClearHistory();
  // [{"frame": 12, "object": "Main Camera", "clip": "place"}, ...]
  nlohmann::json HistoryJson() const;

 private:
  struct Voice {
    uint64_t id = 0;
    Ref<AudioSource> owner;
    std::shared_ptr<const AudioClip> clip;
    double startTime = 0;
    bool loop = false;
    bool oneShot = false;
    AudioMixer::Voice mixerVoice;  // device only
  };
  struct Converted {
    std::shared_ptr<const AudioClip> clip;  // keeps the key alive
    std::shared_ptr<const AudioMixer::Sound> sound;
  };

  bool Sounding(const Voice& v) const;
  void Halt(Voice& v);
  std::shared_ptr<const AudioMixer::Sound> SoundFor(const std::shared_ptr<const AudioClip>& clip);
  void FreeUnusedSounds();

  Engine& engine_;
  bool device_ = false;
  std::string deviceError_;
  AudioMixer mixer_;
  std::vector<Voice> voices_;
  uint64_t nextVoiceId_ = 1;
  std::map<const AudioClip*, Converted> sounds_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::vector<SoundPlay> history_;
  uint64_t droppedHistory_ = 0;
};
