/*
 * Owns the SDL playback device and mixes the playing voices into it. Once Open has started the
 * device, SDL calls Callback, which fills the buffer through Mix in small passes. The other voice
 * methods change slots_ under Lock, which keeps the callback out meanwhile. Mix takes no lock
 * itself, because SDL already holds the device's lock around the callback. Without a device the
 * lock does nothing, and the caller must keep Mix and the voice calls from overlapping.
 */
#include "platform/audio/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Frames summed per pass, in a buffer on the stack: the callback never allocates.
constexpr size_t kPassFrames = 256;

// 0..1; NaN is silence.
float ClampVolume(float volume) {
  return volume > 0 ? std::min(volume, 1.0f) : 0.0f;
}

}  // namespace

AudioMixer::Lock::Lock(uint32_t device) : device_(device) {
  if (device_) SDL_LockAudioDevice(device_);
}

AudioMixer::Lock::~Lock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

AudioMixer::~AudioMixer() {
  Close();
}

std::shared_ptr<const AudioMixer::Sound> AudioMixer::Convert(const AudioClip& clip) {
  auto sound = std::make_shared<Sound>();
  const std::vector<int16_t> pcm = clip.ToPcm16();
  sound->samples.reserve(pcm.size() * kChannels);
  // Repeats each mono value once per channel: a, b becomes a, a, b, b.
  for (int16_t v : pcm) sound->samples.insert(sound->samples.end(), kChannels, v);
  return sound;
}

// ---------------------------------------------------------------- device

bool AudioMixer::Open(std::string* error) {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("SDL audio: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = AudioClip::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = &AudioMixer::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to what the sound card takes, the callback gets `want`.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    if (error) *error = std::string("SDL audio: ") + SDL_GetError();
    // Balances the SDL_InitSubSystem above, since SDL counts these calls. The error text is
    // fetched first, before another SDL call can change it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_ = id;
  SDL_PauseAudioDevice(id, 0);  // devices open paused
  return true;
}

void AudioMixer::Close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  // Cleared before HaltAll, whose Lock would otherwise use a device that is already closed.
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  HaltAll();
}

void AudioMixer::Callback(void* self, uint8_t* stream, int bytes) {
  auto& mixer = *static_cast<AudioMixer*>(self);
  std::array<int16_t, kPassFrames * kChannels> pass;
  const size_t frameBytes = sizeof(int16_t) * kChannels;
  size_t left = bytes > 0 ? size_t(bytes) / frameBytes : 0;
  while (left > 0) {
    // A buffer of 1024 stereo frames is 4096 bytes and takes four passes of 256 frames.
    const size_t n = std::min(left, kPassFrames);
    mixer.Mix(pass.data(), n);
    std::memcpy(stream, pass.data(), n * frameBytes);
    stream += n * frameBytes;
    left -= n;
  }
}

// ---------------------------------------------------------------- voices

AudioMixer::Voice AudioMixer::Play(std::shared_ptr<const Sound> sound, float volume, bool loop) {
  // An empty sound must not reach Mix: if looped, it would take 0 frames per step and never finish
  // the pass.
  if (!sound || sound->frames() == 0) return {};
  Lock lock(device_);
  auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.playing; });
  if (free == slots_.end()) {  // every slot busy: add as many again
    const size_t busy = slots_.size();
    // With 16 busy slots this grows to 32 and takes slot 16. Growing moves the slots in memory,
    // which is why a Voice holds an index and not a pointer.
    slots_.resize(std::max(kInitialVoices, busy * 2));
    free = slots_.begin() + std::ptrdiff_t(busy);
  }
  // Releases the sound of a voice that ended here earlier, on the caller's thread and not in the
  // callback.
  free->sound = std::move(sound);
  free->position = 0;
  free->volume = ClampVolume(volume);
  free->loop = loop;
  free->playing = true;
  free->serial = nextSerial_++;
  return {size_t(free - slots_.begin()), free->serial};
}

// Call with the lock held, and use the pointer only while it is held. The serial exposes stale
// handles: if the voice {3, 7} has ended and slot 3 was restarted with serial 8, the old handle
// finds nothing.
AudioMixer::Slot* AudioMixer::Find(Voice voice) {
  if (voice.serial == 0 || voice.slot >= slots_.size()) return nullptr;
  Slot& s = slots_[voice.slot];
  return s.serial == voice.serial ? &s : nullptr;
}

const AudioMixer::Slot* AudioMixer::Find(Voice voice) const {
  return const_cast<AudioMixer*>(this)->Find(voice);
}

void AudioMixer::Halt(Voice voice) {
  Lock lock(device_);
  // Resetting the slot drops its share of the sound and sets the serial to 0, which no valid
  // handle matches.
  if (Slot* s = Find(voice)) *s = Slot{};
}

void AudioMixer::HaltAll() {
  Lock lock(device_);
  for (Slot& s : slots_) s = Slot{};
}

void AudioMixer::SetVolume(Voice voice, float volume) {
  Lock lock(device_);
  if (Slot* s = Find(voice)) s->volume = ClampVolume(volume);
}

bool AudioMixer::IsPlaying(Voice voice) const {
  Lock lock(device_);
  const Slot* s = Find(voice);
  // A voice that ran out is still found until its slot is reused, so the playing flag has to be
  // checked too.
  return s && s->playing;
}

size_t AudioMixer::voiceSlots() const {
  Lock lock(device_);
  return slots_.size();
}

// ---------------------------------------------------------------- mixing

void AudioMixer::Mix(int16_t* out, size_t frames) {
  std::array<float, kPassFrames * kChannels> sum;
  while (frames > 0) {
    const size_t n = std::min(frames, kPassFrames);
    // Voices are summed as floats and limited only at the end, so 30000 and 30000 saturate to
    // 32767, while 30000 and -20000 give exactly 10000.
    sum.fill(0);
    for (Slot& s : slots_) {
      if (!s.playing) continue;
      const std::vector<int16_t>& samples = s.sound->samples;
      const size_t total = s.sound->frames();
      size_t done = 0;
      // A short loop can wrap several times in one pass: 100 frames fill 256 as 100, 100 and 56,
      // leaving position at 56. Position stays below total between steps, so each step takes at
      // least one frame.
      while (done < n && s.playing) {
        const size_t take = std::min(n - done, total - s.position);
        const int16_t* from = samples.data() + s.position * kChannels;
        float* to = sum.data() + done * kChannels;
        for (size_t i = 0; i < take * kChannels; ++i) to[i] += float(from[i]) * s.volume;
        done += take;
        s.position += take;
        if (s.position == total) {
          s.position = 0;
          // A voice that does not loop stops here but keeps its sound, so that no memory is freed
          // on the audio thread.
          s.playing = s.loop;
        }
      }
    }
    for (size_t i = 0; i < n * kChannels; ++i) {
      out[i] = int16_t(std::lrint(std::clamp(sum[i], -32768.0f, 32767.0f)));
    }
    out += n * kChannels;
    frames -= n;
  }
}
