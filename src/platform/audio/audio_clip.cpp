/*
 * Turns clips into 16-bit PCM and WAV bytes and back. A clip either holds its samples from
 * construction or gets them from a function that samples() runs once, on first use, through Make.
 * Writing goes from ToPcm16 through EncodeWav to WriteWav; reading goes from ReadWav to DecodeWav,
 * which builds a new clip. Failures travel as a false or null result plus an optional message set
 * by Fail.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/objects/float_bits.h"

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Writes the low byte first whatever the host's byte order, as WAV needs: 0x1234 becomes 34 12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}

// The array type takes a four-letter literal with its terminator; the terminator is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

uint16_t GetU16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before its shift, because shifting a high byte by 24 as a
// signed int could overflow.
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Returns false so that a bool function can fail in one statement; functions returning a pointer
// ignore the result and return nullptr themselves.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

// count_ is declared before samples_, so the size is read before the vector is moved from.
// Swapping the two members would break this.
AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), count_(samples.size()), samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, const std::vector<int16_t>& pcm16)
    : name_(std::move(name)), count_(pcm16.size()) {
  samples_.reserve(pcm16.size());
  for (int16_t v : pcm16) samples_.push_back(float(v) / 32768.0f);
}

// The flag starts out true for every clip, so it is cleared here while there is still a function
// to run.
AudioClip::AudioClip(std::string name, size_t sampleCount, std::function<std::vector<float>()> make)
    : name_(std::move(name)), count_(sampleCount), make_(std::move(make)) {
  madeFlag_ = !make_;
}

// Runs inside the call_once of samples(). The result is forced to count_ samples, so sampleCount()
// and duration() are right even before the samples exist. Dropping make_ frees whatever it
// captured, and the release store comes last so that a thread seeing samplesMade() also sees the
// finished vector.
void AudioClip::Make() const {
  if (!make_) return;
  samples_ = make_();
  samples_.resize(count_, 0.0f);
  make_ = nullptr;
  madeFlag_.store(true, std::memory_order_release);
}

std::vector<int16_t> AudioClip::ToPcm16() const {
  std::vector<int16_t> out;
  out.reserve(count_);
  for (float s : samples()) {
    // The inverse of the 1/32768 scale of reading, so 16-bit samples survive a round trip.
    const float c = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    // Only the top end needs this second clamp: 0.5 gives 16384 and -1 gives -32768, but 1 gives
    // 32768, which does not fit and becomes 32767.
    out.push_back(int16_t(std::clamp(std::lround(c * 32768.0f), -32768l, 32767l)));
  }
  return out;
}

float AudioClip::Peak() const {
  float peak = 0;
  // A NaN sample loses the comparison inside std::max and so leaves the peak as it was.
  for (float s : samples()) peak = std::max(peak, std::fabs(s));
  return peak;
}

float AudioClip::Rms() const {
  if (count_ == 0) return 0;
  // Summed as double, since a float sum over a long clip would lose the small squares.
  double sum = 0;
  for (float s : samples()) sum += double(s) * s;
  return float(std::sqrt(sum / double(count_)));
}

std::vector<uint8_t> EncodeWav(const AudioClip& clip) {
  const std::vector<int16_t> pcm = clip.ToPcm16();
  const uint32_t dataBytes = uint32_t(pcm.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // Counts everything after this field: 4 bytes of WAVE, 24 of format chunk, 8 of data header,
  // then the samples. 100 samples make 200 data bytes, 236 here and 244 in the whole file.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, kFormatPcm);
  PutU16(out, 1);  // mono
  PutU32(out, AudioClip::kSampleRate);
  PutU32(out, AudioClip::kSampleRate * 2);  // bytes per second
  PutU16(out, 2);                           // bytes per frame
  PutU16(out, 16);                          // bits per sample
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (int16_t v : pcm) PutU16(out, uint16_t(v));
  return out;
}

bool WriteWav(const AudioClip& clip, const std::string& path, std::string* error) {
  const std::vector<uint8_t> bytes = EncodeWav(clip);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return Fail(error, "cannot open " + path + " for writing");
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then is still caught by the check
  // below.
  f.close();
  if (!f) return Fail(error, "cannot write " + path);
  return true;
}

std::shared_ptr<const AudioClip> DecodeWav(std::string name, const uint8_t* data, size_t size,
                                           std::string* error) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
      std::memcmp(data + 8, "WAVE", 4) != 0) {
    Fail(error, "not a RIFF/WAVE file");
    return nullptr;
  }
  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = data + pos;
    const size_t chunkSize = GetU32(chunk + 4);
    const size_t body = pos + 8;
    // Written as a subtraction because body never exceeds size here, whereas body + chunkSize
    // could wrap where size_t is 32 bits.
    if (chunkSize > size - body) {
      Fail(error, "chunk runs past the end of the file");
      return nullptr;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16) {
        Fail(error, "format chunk too short");
        return nullptr;
      }
      format = GetU16(data + body);
      channels = GetU16(data + body + 2);
      rate = GetU32(data + body + 4);
      bits = GetU16(data + body + 14);
      // The extensible form keeps the actual format code in the first two bytes of its sub-format
      // field, 24 bytes into the chunk.
      if (format == kFormatExtensible && chunkSize >= 26) format = GetU16(data + body + 24);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The samples cannot be interpreted without the format fields, so the order of the two
      // chunks matters. The first data chunk ends the search, with a clip or with an error.
      if (!haveFormat) {
        Fail(error, "data chunk before the format chunk");
        return nullptr;
      }
      if (channels != 1) {
        Fail(error, "expected mono, found " + std::to_string(channels) + " channels");
        return nullptr;
      }
      if (rate != uint32_t(AudioClip::kSampleRate)) {
        Fail(error, "expected 44100 Hz, found " + std::to_string(rate) + " Hz");
        return nullptr;
      }
      const uint8_t* p = data + body;
      if (format == kFormatPcm && bits == 16) {
        // Whole samples only: a chunk of 7 bytes gives 3 samples and the last byte is dropped.
        std::vector<int16_t> pcm(chunkSize / 2);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(GetU16(p + 2 * i));
        return std::make_shared<const AudioClip>(std::move(name), pcm);
      }
      if (format == kFormatFloat && bits == 32) {
        std::vector<float> samples(chunkSize / 4);
        for (size_t i = 0; i < samples.size(); ++i) {
          const float f = FloatFromBits(GetU32(p + 4 * i));
          // Infinities and NaN become silence, so they cannot spread into sums such as Rms.
          samples[i] = std::isfinite(f) ? f : 0.0f;
        }
        return std::make_shared<const AudioClip>(std::move(name), std::move(samples));
      }
      Fail(error, "unsupported sample format " + std::to_string(format) + " with " +
                      std::to_string(bits) + " bits (expected 16-bit PCM or 32-bit float)");
      return nullptr;
    }
    // If the final padding byte is absent, pos ends up one past size and the loop condition simply
    // stops the walk.
    pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  Fail(error, "no data chunk");
  return nullptr;
}

std::shared_ptr<const AudioClip> ReadWav(const std::string& path, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    Fail(error, "cannot open " + path);
    return nullptr;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                   std::istreambuf_iterator<char>());
  // Collected locally so that the path can be put in front of the reason, and so that a null error
  // still works.
  std::string why;
  auto clip =
      DecodeWav(std::filesystem::path(path).stem().string(), bytes.data(), bytes.size(), &why);
  if (!clip) Fail(error, path + ": " + why);
  return clip;
}
