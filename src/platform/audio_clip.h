#pragma once
// A sound clip: a name and mono samples at 44,100 Hz, kept as floats in [-1, 1]. Clips are shared
// and immutable once made: std::shared_ptr<const AudioClip>.
//
// WAV files (RIFF, mono, 44,100 Hz, 16-bit PCM or 32-bit float) can be written and read back; the
// audio device is fed through the same encoding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;

  AudioClip(std::string name, std::vector<float> samples);
  // From 16-bit PCM: -32768 ... 32767 maps onto -1 ... 1.
  AudioClip(std::string name, const std::vector<int16_t>& pcm16);

  const std::string& name() const { return name_; }
  const std::vector<float>& samples() const { return samples_; }
  size_t sampleCount() const { return samples_.size(); }
  double duration() const { return double(samples_.size()) / kSampleRate; }

  // The samples as 16-bit PCM: clamped to [-1, 1], scaled by 32768, rounded, 1 read as 32767.
  std::vector<int16_t> ToPcm16() const;
  // Largest absolute sample value, and the root mean square of all samples (0 for no samples).
  float Peak() const;
  float Rms() const;

 private:
  std::string name_;
  std::vector<float> samples_;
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
