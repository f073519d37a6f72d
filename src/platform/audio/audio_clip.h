#pragma once
// A sound clip: a name and mono samples at 44,100 Hz, kept as floats in [-1, 1]. Clips are shared
// and immutable once made: std::shared_ptr<const AudioClip>.
//
// WAV files (RIFF, mono, 44,100 Hz, 16-bit PCM or 32-bit float) can be written and read back; the
// audio device plays the same 16-bit samples (ToPcm16).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;

  AudioClip(std::string name, std::vector<float> samples);
  // From 16-bit PCM: -32768 ... 32767 maps onto -1 ... 1.
  AudioClip(std::string name, const std::vector<int16_t>& pcm16);
  // A clip of `sampleCount` samples that `make` gives when they are first read (from any thread;
  // they are made once). A result of another length is cut or padded with silence to it.
  AudioClip(std::string name, size_t sampleCount, std::function<std::vector<float>()> make);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<float>& samples() const {
    std::call_once(made_, [this] { Make(); });
    return samples_;
  }
  size_t sampleCount() const { return count_; }
  double duration() const { return double(count_) / kSampleRate; }
  // Whether the samples exist yet (a clip made from samples has them from the start).
  bool samplesMade() const { return madeFlag_.load(std::memory_order_acquire); }

  // The samples as 16-bit PCM: clamped to [-1, 1], scaled by 32768, rounded, 1 read as 32767.
  std::vector<int16_t> ToPcm16() const;
  // Largest absolute sample value, and the root mean square of all samples (0 for no samples).
  float Peak() const;
  float Rms() const;

 private:
  void Make() const;

  std::string name_;
  size_t count_ = 0;
  mutable std::once_flag made_;
  mutable std::function<std::vector<float>()> make_;  // empty once the samples are made
  mutable std::vector<float> samples_;
  mutable std::atomic<bool> madeFlag_{true};
};

// A complete WAV file (16-bit PCM, mono, 44,100 Hz) holding the clip.
std::vector<uint8_t> EncodeWav(const AudioClip& clip);
// Writes EncodeWav to a file; false with a message on failure.
bool WriteWav(const AudioClip& clip, const std::string& path, std::string* error);
// Reads a mono 44,100 Hz WAV of 16-bit PCM or 32-bit float samples; nullptr with a message when the
// data is not such a file.
std::shared_ptr<const AudioClip> DecodeWav(std::string name, const uint8_t* data, size_t size,
                                           std::string* error);
std::shared_ptr<const AudioClip> ReadWav(const std::string& path, std::string* error);
