#pragma once
// The mixer behind the audio device: voices playing sounds in the device's format, summed into
// the buffers SDL's audio callback asks for.
//
// The device is opened at AudioClip::kSampleRate, 16-bit stereo, with no changes allowed: when the
// sound card wants another format, SDL converts our buffers, so the mixer always writes exactly
// that format. A clip is converted to it once (Convert) and the result is shared by every voice
// that plays it.
//
// A voice has a volume 0..1 and may loop; voices are summed and saturated to 16 bits. Voice slots
// start at kInitialVoices and double when every one is busy, so a start is never refused. Play,
// Halt and SetVolume take SDL's lock of the device, which its callback holds while it mixes.
//
// Mix is public: without a device (never opened, or closed) it mixes on the caller's thread, which
// is how the tests hear what the callback would write.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

class AudioMixer {
 public:
  static constexpr int kChannels = 2;  // stereo, interleaved left, right
  static constexpr size_t kInitialVoices = 16;
  static constexpr int kBufferFrames = 1024;  // frames the callback mixes at a time

  // A clip in the device's format: interleaved 16-bit stereo frames.
  struct Sound {
    std::vector<int16_t> samples;
    size_t frames() const { return samples.size() / kChannels; }
  };
  // Which voice Play started: its slot and a serial number, so that a handle of a voice that has
  // ended does nothing to the voice that took its slot after it.
  struct Voice {
    size_t slot = 0;
    uint64_t serial = 0;  // 0: no voice
  };

  AudioMixer() = default;
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The clip's samples as the device plays them: the 16-bit PCM of a WAV (AudioClip::ToPcm16),
  // the same value on both channels.
  static std::shared_ptr<const Sound> Convert(const AudioClip& clip);

  // Starts SDL's audio and opens the default device. False, with SDL's reason in *error, when it
  // cannot; the mixer then stays without a device.
  bool Open(std::string* error);
  // Stops the device (its callback has returned when this returns), ends every voice.
  void Close();
  bool isOpen() const { return device_ != 0; }

  // Starts a voice from the sound's first frame. An empty sound gives no voice (serial 0).
  Voice Play(std::shared_ptr<const Sound> sound, float volume, bool loop);
  // Ends the voice; nothing when it has ended already.
  void Halt(Voice voice);
  void HaltAll();
  void SetVolume(Voice voice, float volume);
  // The voice has frames left to mix (a looping voice until halted).
  bool IsPlaying(Voice voice) const;
  size_t voiceSlots() const;

  // Writes the next `frames` frames of every playing voice into `out` (frames * kChannels values),
  // and moves the voices on by as much.
  void Mix(int16_t* out, size_t frames);

 private:
  struct Slot {
    std::shared_ptr<const Sound> sound;  // kept until halted or reused, never freed by the callback
    size_t position = 0;                 // next frame
    float volume = 1;
    bool loop = false;
    bool playing = false;
    uint64_t serial = 0;
  };
  // SDL's lock of the device while it lives (nothing without a device).
  class Lock {
   public:
    explicit Lock(uint32_t device);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    uint32_t device_;
  };

  static void Callback(void* self, uint8_t* stream, int bytes);
  Slot* Find(Voice voice);
  const Slot* Find(Voice voice) const;

  uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 without a device
  std::vector<Slot> slots_ = std::vector<Slot>(kInitialVoices);
  uint64_t nextSerial_ = 1;
};
